#pragma once
#include <memory>

// Tells whether an object still exists. An object embeds a Lifeline; code
// that may outlive it (a modal loop, a posted call) keeps a Watch and asks it
// before touching the object again.
class Lifeline {
public:
    class Watch {
    public:
        Watch() = default;
        bool Alive() const { return !token_.expired(); }

    private:
        friend class Lifeline;
        explicit Watch(std::weak_ptr<char> token) : token_(std::move(token)) {}
        std::weak_ptr<char> token_;
    };

    Lifeline() : token_(std::make_shared<char>(0)) {}
    // A copied object is another object with a life of its own.
    Lifeline(const Lifeline&) : Lifeline() {}
    Lifeline& operator=(const Lifeline&) { return *this; }

    Watch Track() const { return Watch(token_); }

private:
    std::shared_ptr<char> token_;
};
