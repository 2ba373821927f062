#pragma once
#include <functional>
#include <vector>

class CCmdUI;

// What a command message asks of its target.
enum class CmdCall {
    Execute,     // carry the command out
    UpdateUI,    // set the state of the item through the CCmdUI
    HasHandler,  // only tell whether a command handler exists
};

// Base of everything that takes commands: the application, documents,
// templates, windows. Handlers are registered in the constructor, as a
// message map would list them; a later registration of an id (a derived
// class's) comes before an earlier one (its base's).
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // This target's own handlers; routing targets (views, frames) override it
    // to pass what they do not take along their route. True when taken.
    virtual bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI);

    bool HasOwnHandler(unsigned id) const;

protected:
    void MapCommand(unsigned id, std::function<void()> handler);
    // The handler returns false to let the command go on along the route.
    void MapCommandEx(unsigned id, std::function<bool(unsigned)> handler);
    void MapCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler);
    void MapUpdate(unsigned id, std::function<void(CCmdUI*)> handler);
    void MapUpdateRange(unsigned first, unsigned last, std::function<void(CCmdUI*)> handler);

    // Member-function forms: MapCommand(32779, &CMyApp::OnAutoScroll).
    template <class T>
    void MapCommand(unsigned id, void (T::*fn)())
    {
        T* self = static_cast<T*>(this);
        MapCommand(id, std::function<void()>([self, fn] { (self->*fn)(); }));
    }
    template <class T>
    void MapCommandRange(unsigned first, unsigned last, void (T::*fn)(unsigned))
    {
        T* self = static_cast<T*>(this);
        MapCommandRange(first, last, std::function<void(unsigned)>([self, fn](unsigned id) { (self->*fn)(id); }));
    }
    template <class T>
    void MapUpdate(unsigned id, void (T::*fn)(CCmdUI*))
    {
        T* self = static_cast<T*>(this);
        MapUpdate(id, std::function<void(CCmdUI*)>([self, fn](CCmdUI* ui) { (self->*fn)(ui); }));
    }
    template <class T>
    void MapUpdateRange(unsigned first, unsigned last, void (T::*fn)(CCmdUI*))
    {
        T* self = static_cast<T*>(this);
        MapUpdateRange(first, last, std::function<void(CCmdUI*)>([self, fn](CCmdUI* ui) { (self->*fn)(ui); }));
    }

private:
    struct CommandEntry {
        unsigned first;
        unsigned last;
        std::function<bool(unsigned)> handler;
    };
    struct UpdateEntry {
        unsigned first;
        unsigned last;
        std::function<void(CCmdUI*)> handler;
    };
    std::vector<CommandEntry> commands_;
    std::vector<UpdateEntry> updates_;
};
