#pragma once

#include <QString>

namespace kestrove {

// How far processing or filing of one visit has got, with the text a screen shows for it.
struct SessionStage {
    enum class Kind {
        transcribing, // with the fraction done, 0 to 1
        analysing,
        trimming,
        reading,
        summarising,
        uploadingAudio,
        uploadingTranscript,
        writingNote,
        done,
    };

    Kind kind = Kind::analysing;
    double fraction = 0; // transcribing only

    static SessionStage transcribing(double fraction) { return { Kind::transcribing, fraction }; }
    static SessionStage of(Kind kind) { return { kind, 0 }; }

    // "Transcribing — 45%" (the percentage cut, never rounded up), "Looking for dead air", …
    QString label() const;

    friend bool operator==(const SessionStage& a, const SessionStage& b)
    {
        return a.kind == b.kind && (a.kind != Kind::transcribing || a.fraction == b.fraction);
    }
};

} // namespace kestrove
