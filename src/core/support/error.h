#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kestrove {

// Base of every error the core throws: each carries the plain text shown to the user.
class Error : public std::exception {
public:
    explicit Error(QString userText = {}) : text_(std::move(userText)), utf8_(text_.toStdString()) { }

    virtual QString userText() const { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

protected:
    // For subclasses whose text is computed from their kind: keeps what() in step with userText().
    void setUserText(QString text)
    {
        text_ = std::move(text);
        utf8_ = text_.toStdString();
    }

private:
    QString text_;
    std::string utf8_;
};

// The user's text of anything thrown: an Error's own, a standard exception's, else `otherwise`.
inline QString userTextOf(std::exception_ptr failure, const QString& otherwise)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.userText();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return otherwise;
    }
}

// Work ended on purpose before it was done (the application is quitting): not a failure of the
// work, and nothing to tell the rep.
class Stopped : public Error {
public:
    Stopped() : Error(QStringLiteral("Stopped before it was done.")) { }
};

} // namespace kestrove
