/*
 * Defines the program-wide map state with its starting values: nothing modified, shape 0, no
 * active document.
 */
#include "mapdoc/mapobjects.h"

CObjectList theCustomInfoList{10};
CSearchResultList theSearchResultList;
CModifiedFlag theCustomInfoModified;
int theCurrentShape = 0;
CPlennaProDoc* theActiveDocument = nullptr;
std::optional<CRect> theCopiedAreaRect;
