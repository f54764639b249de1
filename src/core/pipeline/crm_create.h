#pragma once

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace kestrove {

// The one rule by which the filing road makes something on the CRM (the recording, the
// transcript, the note), whatever the CRM answers:
// - a create is sent again only once a look-up, made after its answer or its loss, found nothing;
//   after an answer that never came (a time-out, a connection lost once sent, a process killed
//   mid-send, a gateway that gave up on the CRM) that look-up waits until `settleTime` has passed,
//   since the CRM may store it late;
// - anything short of a yes or a refusal (busy after the transport's own tries, a server error,
//   a lost answer, a look-up that cannot answer) leaves the visit waiting, with the latest cause;
// - only a refusal (a 4xx other than 429, or a file that cannot be read) gives the visit up;
// - within one attempt a create goes out no more often than the transport's own tries.
class CrmCreate {
public:
    // What a visit keeps of one create, between attempts and runs.
    struct Mark {
        bool started = false; // sent at least once: the CRM may hold it
        std::optional<QDateTime> unsureSince; // sent, with no answer since: the CRM may still store it
        // What left it unsure (the answer lost, or none yet), the reason the visit waits meanwhile.
        std::optional<QString> unsureWhy;

        friend bool operator==(const Mark&, const Mark&) = default;
    };
    static constexpr std::chrono::seconds settleTime { 60 };

    enum class Ending {
        made, // `id` is the CRM's: sent now, or found where an earlier sending left it
        waiting, // not known to be there, and not refused: tried again later
        refused, // the CRM or the disk said no: the visit is given up
        stopped, // the mark could not be kept before sending: nothing was sent, and `mark` is as it was
    };
    struct Result {
        Ending ending;
        std::optional<QString> id;
        std::exception_ptr cause; // the latest failure, always given while waiting
    };

    // What an earlier sending left on the CRM, or none when it holds nothing of it.
    using LookUp = std::function<QCoro::Task<std::optional<QString>>()>;
    // Sends the create once through the transport, which asks `lookUp` before it sends again
    // after a busy answer.
    using Send = std::function<QCoro::Task<QString>(LookUp lookUp)>;
    // Writes the mark where a restart finds it; false when it could not be, or the road must stop.
    using Keep = std::function<bool(const Mark&)>;
    using Now = std::function<QDateTime()>;

    // Looks for what an earlier sending may have left: made (found), waiting, or, when it is
    // certainly not there, nothing, with the mark cleared so that it may be sent afresh.
    static QCoro::Task<std::optional<Result>> look(Mark& mark, LookUp lookUp, Now now);
    // Looks, then sends when nothing is there. The mark is kept before the sending; the caller
    // keeps what the sending left of it (`mark`) with its result.
    static QCoro::Task<Result> make(Mark& mark, LookUp lookUp, Send send, Keep keep, Now now);

    // A failure that tells the CRM did not and will not take the create as sent.
    static bool isRefusal(std::exception_ptr failure);
    // A failure after which nobody knows whether the CRM stored it: no answer came from the CRM
    // itself, none at all or a gateway's that gave up waiting on it.
    static bool isLost(std::exception_ptr failure);
};

} // namespace kestrove
