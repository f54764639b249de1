#pragma once

#include "intelligence/language_model.h"
#include "notes/vehicle.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kestrove {

// Every car that comes up in a visit, once, with its role: asked of the model section by
// section and merged, so later passes keep each figure with its own car.
struct VehicleRoster {
    std::shared_ptr<const LanguageModel> model;

    // The merged roster of the text, one question per section, asked in order. The first failing
    // question ends it with that error; no partial roster is given.
    QCoro::Task<std::vector<Vehicle>> vehicles(QString in, qsizetype sectionCharacters) const;

    // Cuts a text into runs of whole sentences of about `size` characters, each sentence ending
    // in ". "; a text no longer than `size` is one section, unchanged.
    static QStringList sections(const QString& of, qsizetype size);

    // The system text of the question.
    static const QString& prompt();
};

} // namespace kestrove
