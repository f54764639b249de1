#include "pipeline/crm_create.h"

#include "deal/hubspot_error.h"
#include "support/error.h"

#include <memory>

namespace kestrove {
namespace {

// The transport's look-up between sendings, with what it threw kept for the caller: the answer
// the transport ends with is the busy one, while what failed last is the look-up.
QCoro::Task<std::optional<QString>> watched(CrmCreate::LookUp lookUp, std::shared_ptr<std::exception_ptr> failed)
{
    try {
        co_return co_await lookUp();
    } catch (...) {
        *failed = std::current_exception();
        throw;
    }
}

// The reason kept while the CRM is given its time, before any answer: should this run end before
// one comes, the next finds it.
QString unanswered()
{
    return HubSpotError::transport(QStringLiteral("no response")).userText();
}

void settled(CrmCreate::Mark& mark)
{
    mark.unsureSince.reset();
    mark.unsureWhy.reset();
}

} // namespace

bool CrmCreate::isRefusal(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HubSpotError& error) {
        switch (error.kind()) {
        case HubSpotError::Kind::api:
            // 408 and 429 say "not now", not "no".
            return error.status() >= 400 && error.status() <= 499 && error.status() != 408 && error.status() != 429;
        case HubSpotError::Kind::notFound:
            return true;
        case HubSpotError::Kind::transport:
        case HubSpotError::Kind::missingToken:
            return false;
        }
        return false;
    } catch (...) {
        // From this computer, not from the CRM (a file that cannot be read): sending it again changes nothing.
        return true;
    }
}

bool CrmCreate::isLost(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HubSpotError& error) {
        // A gateway that gave up waiting on the CRM (502, 504) says nothing of what the CRM did.
        return error.kind() == HubSpotError::Kind::transport
            || (error.kind() == HubSpotError::Kind::api && (error.status() == 502 || error.status() == 504));
    } catch (...) {
        return false;
    }
}

QCoro::Task<std::optional<CrmCreate::Result>> CrmCreate::look(Mark& mark, LookUp lookUp, Now now)
{
    if (!mark.started)
        co_return std::nullopt;
    // Looked at too soon, an empty deal or folder proves nothing: the CRM may be storing it still.
    if (mark.unsureSince && now() < mark.unsureSince->addSecs(settleTime.count())) {
        const Error why(mark.unsureWhy.value_or(unanswered()));
        co_return Result { Ending::waiting, std::nullopt, std::make_exception_ptr(why) };
    }
    std::optional<QString> found;
    try {
        found = co_await lookUp();
    } catch (...) {
        co_return Result { Ending::waiting, std::nullopt, std::current_exception() };
    }
    if (found) {
        settled(mark);
        co_return Result { Ending::made, found, nullptr };
    }
    mark = Mark {};
    co_return std::nullopt;
}

QCoro::Task<CrmCreate::Result> CrmCreate::make(Mark& mark, LookUp lookUp, Send send, Keep keep, Now now)
{
    if (std::optional<Result> looked = co_await look(mark, lookUp, now))
        co_return *looked;

    // On disk before it goes: a restart that finds it started looks before sending again.
    const Mark unsent = mark;
    mark.started = true;
    mark.unsureSince = now();
    mark.unsureWhy = unanswered();
    if (!keep(mark)) {
        mark = unsent;
        co_return Result { Ending::stopped, std::nullopt, nullptr };
    }

    const auto lookUpFailed = std::make_shared<std::exception_ptr>();
    const LookUp beforeSendingAgain = [lookUp, lookUpFailed] { return watched(lookUp, lookUpFailed); };
    std::optional<QString> id;
    std::exception_ptr failure;
    try {
        id = co_await send(beforeSendingAgain);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        settled(mark);
        co_return Result { Ending::made, id, nullptr };
    }
    if (isLost(failure)) {
        mark.unsureSince = now();
        mark.unsureWhy = userTextOf(failure, unanswered());
        co_return Result { Ending::waiting, std::nullopt, failure };
    }
    // An answer came: the next look-up need not wait.
    settled(mark);
    if (*lookUpFailed)
        co_return Result { Ending::waiting, std::nullopt, *lookUpFailed };
    co_return Result { isRefusal(failure) ? Ending::refused : Ending::waiting, std::nullopt, failure };
}

} // namespace kestrove
