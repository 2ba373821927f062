#pragma once
#include <functional>

// A "posted" call: queued behind everything already waiting in the event
// loop and run in the order posted. A "sent" call is simply a direct call.
void PostCall(std::function<void()> call);

// Runs every posted call (and other posted events) now; for tests and for
// the end of the program.
void RunPostedCalls();

#include <memory>

// Deletes an object after the current event (it may be on the stack below).
template <class T>
void DeleteAfterEvent(std::unique_ptr<T> object)
{
    auto holder = std::make_shared<std::unique_ptr<T>>(std::move(object));
    PostCall([holder] { holder->reset(); });
}
