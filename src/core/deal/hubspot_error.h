#pragma once

#include "support/error.h"

namespace kestrove {

// Every failure of a CRM operation, with the text shown to the user.
class HubSpotError : public Error {
public:
    enum class Kind {
        notFound, // `what` names the record looked for
        api, // the CRM answered `status` with `message`
        transport, // the CRM could not be reached; `detail` says why
        missingToken,
    };

    static HubSpotError notFound(const QString& what);
    static HubSpotError api(int status, const QString& message);
    static HubSpotError transport(const QString& detail);
    static HubSpotError missingToken();

    Kind kind() const { return kind_; }
    int status() const { return status_; } // api only
    // The payload text: what was not found, the CRM's message, or the transport's description.
    const QString& text() const { return text_; }

    bool operator==(const HubSpotError& other) const
    {
        return kind_ == other.kind_ && status_ == other.status_ && text_ == other.text_;
    }

private:
    HubSpotError(Kind kind, int status, QString text);

    Kind kind_;
    int status_;
    QString text_;
};

} // namespace kestrove
