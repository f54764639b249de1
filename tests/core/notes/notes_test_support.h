#pragma once

#include "test_support.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrove::test {

// Words that only the write-up's and the claim check's prompts hold.
inline const QString writeUpMarker = QStringLiteral("You write the record of a showroom visit");
inline const QString claimMarker = QStringLiteral("You are checking one sentence");

// Switches the diagnostic log on for its lifetime and collects what it writes, one entry per line
// without the "[summary] " prefix.
class CapturedLog {
public:
    CapturedLog()
    {
        if (const char* before = std::getenv("KESTROVE_VERBOSE"))
            saved_ = before;
        setenv("KESTROVE_VERBOSE", "1", 1);
        testing::internal::CaptureStderr();
    }
    ~CapturedLog()
    {
        if (!taken_)
            testing::internal::GetCapturedStderr();
        if (saved_)
            setenv("KESTROVE_VERBOSE", saved_->c_str(), 1);
        else
            unsetenv("KESTROVE_VERBOSE");
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Ends the capture and gives the lines written so far.
    QStringList lines()
    {
        if (!taken_) {
            text_ = QString::fromStdString(testing::internal::GetCapturedStderr());
            taken_ = true;
        }
        QStringList found;
        for (const QString& line : text_.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            found << (line.startsWith(QLatin1String("[summary] ")) ? line.mid(10) : QStringLiteral("?") + line);
        return found;
    }

private:
    std::optional<std::string> saved_;
    QString text_;
    bool taken_ = false;
};

} // namespace kestrove::test
