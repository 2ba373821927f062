#include "mapdoc/mapobjects.h"

CObjectList theCustomInfoList{10};
CSearchResultList theSearchResultList;
bool theCustomInfoModified = false;
int theCurrentShape = 0;
CPlennaProDoc* theActiveDocument = nullptr;
std::optional<CRect> theCopiedAreaRect;
