#pragma once
#include "platform/framework/commandlineinfo.h"

// The command line of PlennaSys: the words "EXTMAPDRAW", "MAKESPEG", "VELMO"
// and "IMCACHE=<pages>" or "IMCACHE=MAX" beside the framework's own.
class CAppCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(std::string_view word, bool flag, bool last) override;

    int m_bCustomer = 0;     // "VELMO": accepted, otherwise without effect
    int m_nCachePages = 10;  // "IMCACHE=": -1 for "MAX"
    int m_bExtMapDraw = 0;   // "EXTMAPDRAW"
    int m_bMakeSpeg = 0;     // "MAKESPEG"
};
