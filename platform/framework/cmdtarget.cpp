/*
 * Keeps two lists of id ranges, one for commands and one for update handlers, and answers each
 * command message from them. The Map functions append entries; OnCmdMsg walks a list from its end,
 * so the newest matching entry is tried first. The call value picks the list and whether a handler
 * runs or is merely looked for.
 */
#include "platform/framework/cmdtarget.h"

#include "platform/framework/cmdui.h"

bool CCmdTarget::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    if (call == CmdCall::UpdateUI) {
        for (auto it = updates_.rbegin(); it != updates_.rend(); ++it) {
            const UpdateEntry& e = *it;
            if (id >= e.first && id <= e.last) {
                // A null cmdUI still counts as taken; the handler is just not run.
                if (cmdUI)
                    e.handler(cmdUI);
                return true;
            }
        }
        return false;
    }
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        const CommandEntry& e = *it;
        if (id < e.first || id > e.last)
            continue;
        // Answers without running the handler, even one that might return false and pass the
        // command on.
        if (call == CmdCall::HasHandler)
            return true;
        // A copy: the handler may register or destroy things.
        auto handler = e.handler;
        // A false result resumes the search at earlier entries, so a base's handler can still take
        // the id.
        if (handler(id))
            return true;
    }
    return false;
}

bool CCmdTarget::HasOwnHandler(unsigned id) const
{
    // Direction is irrelevant here, since only existence is asked; update entries don't count.
    for (const CommandEntry& e : commands_)
        if (id >= e.first && id <= e.last)
            return true;
    return false;
}

void CCmdTarget::MapCommand(unsigned id, std::function<void()> handler)
{
    // The wrapper returns true, so a plain handler always ends the search.
    commands_.push_back({id, id, [h = std::move(handler)](unsigned) {
                             h();
                             return true;
                         }});
}

void CCmdTarget::MapCommandEx(unsigned id, std::function<bool(unsigned)> handler)
{
    commands_.push_back({id, id, std::move(handler)});
}

void CCmdTarget::MapCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler)
{
    commands_.push_back({first, last, [h = std::move(handler)](unsigned id) {
                             h(id);
                             return true;
                         }});
}

void CCmdTarget::MapUpdate(unsigned id, std::function<void(CCmdUI*)> handler)
{
    updates_.push_back({id, id, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(unsigned first, unsigned last, std::function<void(CCmdUI*)> handler)
{
    updates_.push_back({first, last, std::move(handler)});
}
