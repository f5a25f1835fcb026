#pragma once
// The dynamics marks of a page, one manager per mark. So far plain
// managers: the recognisers come with the dynamics pass.

#include "Recognition/LocMgr.h"

namespace tv {

class CDynamicPPPP : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicPPP : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicPP : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicP : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicMP : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicFP : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicMF : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicF : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicFF : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicFFF : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicFFFF : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicSF : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CDynamicSFZ : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

} // namespace tv
