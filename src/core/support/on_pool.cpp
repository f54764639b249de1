#include "support/on_pool.h"

namespace kestrove::detail {

QCoro::Task<> poolDone(QFuture<void> future, std::shared_ptr<std::exception_ptr> failure)
{
    co_await future;
    if (*failure)
        std::rethrow_exception(*failure);
}

} // namespace kestrove::detail
