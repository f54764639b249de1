/*
 * Maps the stage's kind to fixed wording; only transcription also reads the fraction, which it
 * turns into a whole percentage.
 */
#include "pipeline/session_stage.h"

#include <algorithm>
#include <cmath>

namespace kestrove {

QString SessionStage::label() const
{
    switch (kind) {
    case Kind::transcribing: {
        // Fractions come from the engine: one out of range must not reach an undefined conversion.
        const double percent = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) * 100 : 0.0;
        // Cutting means 0.999 shows 99%, so 100% appears only once the fraction reaches 1; a NaN
        // or infinite fraction shows 0%.
        return QStringLiteral("Transcribing — %1%").arg(static_cast<int>(std::trunc(percent)));
    }
    case Kind::analysing:
        return QStringLiteral("Looking for dead air");
    case Kind::trimming:
        return QStringLiteral("Trimming the recording");
    case Kind::reading:
        return QStringLiteral("Finding the deal number");
    case Kind::summarising:
        return QStringLiteral("Writing the summary");
    case Kind::uploadingAudio:
        return QStringLiteral("Uploading audio");
    case Kind::uploadingTranscript:
        return QStringLiteral("Uploading transcript");
    case Kind::writingNote:
        return QStringLiteral("Writing the note");
    case Kind::done:
        return QStringLiteral("Done");
    }
    // Reached only when kind holds a value outside the enumerators, since every case above
    // returns; the label is then a null string.
    return {};
}

} // namespace kestrove
