#pragma once
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/persist/collections.h"

class CDrawObj;

// Merges imported objects into theCustomInfoList: an object replaces the
// first one (from the head) at the same anchor under the same name, byte for
// byte, whatever their kinds, and joins the tail. The list and the search
// result are indexed once, so each merge costs the same however many
// objects there are. The replaced objects leave both lists at once but are
// freed only by Finish, after the views have let go of them.
class CCustomInfoMerger {
public:
    CCustomInfoMerger();
    ~CCustomInfoMerger();  // Finish
    CCustomInfoMerger(const CCustomInfoMerger&) = delete;
    CCustomInfoMerger& operator=(const CCustomInfoMerger&) = delete;

    // Takes object over (no document); sets theCustomInfoModified.
    void Merge(CDrawObj* object);
    // Frees the replaced objects.
    void Finish();

    int MergedCount() const { return merged_; }
    int ReplacedCount() const { return replacedTotal_; }

private:
    static std::string KeyOf(const CDrawObj& object);

    // Positions in theCustomInfoList by anchor and name, in list order.
    std::unordered_map<std::string, std::deque<POSITION>> index_;
    std::vector<CDrawObj*> replaced_;
    int merged_ = 0;
    int replacedTotal_ = 0;
};
