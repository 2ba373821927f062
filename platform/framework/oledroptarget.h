#pragma once
#include <memory>

#include "platform/base/geometry.h"

class CWnd;
class COleDataObject;
class QObject;

// Drop effects, with the class library's values.
constexpr unsigned DROPEFFECT_NONE = 0;
constexpr unsigned DROPEFFECT_COPY = 1;
constexpr unsigned DROPEFFECT_MOVE = 2;
constexpr unsigned DROPEFFECT_LINK = 4;

// A window's drop target: drags over the registered window reach the
// handlers with their data, the mouse-key state (MK_CONTROL, MK_SHIFT, the
// buttons) and the client point. The effect a handler gives is what the
// source is told; one the source does not allow counts as none, except that
// a move it does not allow becomes a copy when it allows that.
class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // False when the window has no widget (or is registered already).
    bool Register(CWnd* wnd);
    void Revoke();

    virtual unsigned OnDragEnter(CWnd*, COleDataObject*, unsigned /*keyState*/, CPoint) { return DROPEFFECT_NONE; }
    virtual unsigned OnDragOver(CWnd*, COleDataObject*, unsigned /*keyState*/, CPoint) { return DROPEFFECT_NONE; }
    virtual void OnDragLeave(CWnd*) {}
    // The effect the drop had (what the source is told), none when nothing
    // was taken.
    virtual unsigned OnDrop(CWnd*, COleDataObject*, unsigned /*dropEffect*/, CPoint) { return DROPEFFECT_NONE; }

private:
    class Filter;
    CWnd* wnd_ = nullptr;
    std::unique_ptr<QObject> filter_;
};
