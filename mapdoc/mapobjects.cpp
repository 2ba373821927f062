#include "mapdoc/mapobjects.h"

CObjectList theCustomInfoList{10};
CObjectList theSearchResultList{10};
bool theCustomInfoModified = false;
int theCurrentShape = 0;
CPlennaProDoc* theActiveDocument = nullptr;
