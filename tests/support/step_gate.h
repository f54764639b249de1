#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <utility>
#include <vector>

namespace kestrove::test {

// A step that waits until the test lets it go on; what waits goes on at once, inside release().
class StepGate {
public:
    QCoro::Task<> passed() { co_await Wait { *this }; }
    void release()
    {
        open = true;
        for (const std::coroutine_handle<> waiting : std::exchange(waiting_, {}))
            waiting.resume();
    }
    bool open = false;

private:
    struct Wait {
        StepGate& gate;
        bool await_ready() const { return gate.open; }
        void await_suspend(std::coroutine_handle<> waiting) { gate.waiting_.push_back(waiting); }
        void await_resume() const { }
    };
    std::vector<std::coroutine_handle<>> waiting_;
};

} // namespace kestrove::test
