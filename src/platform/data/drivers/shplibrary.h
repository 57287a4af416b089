#pragma once
// The dBase library (shapelib), loaded when a dBase table is first opened or made:
// only the exchanges with the outside accounting program use it, so a start that does
// not has no need to load it.

#include <QString>

#include <shapefil.h>

namespace platform::data {

// The functions of shapelib the dBase tables call, by their own names.
struct ShpLibrary {
    decltype(&::SASetupDefaultHooks) SASetupDefaultHooks = nullptr;
    decltype(&::DBFOpenLL) DBFOpenLL = nullptr;
    decltype(&::DBFCreateLL) DBFCreateLL = nullptr;
    decltype(&::DBFClose) DBFClose = nullptr;
    decltype(&::DBFGetFieldCount) DBFGetFieldCount = nullptr;
    decltype(&::DBFGetFieldInfo) DBFGetFieldInfo = nullptr;
    decltype(&::DBFGetNativeFieldType) DBFGetNativeFieldType = nullptr;
    decltype(&::DBFGetRecordCount) DBFGetRecordCount = nullptr;
    decltype(&::DBFIsRecordDeleted) DBFIsRecordDeleted = nullptr;
    decltype(&::DBFReadTuple) DBFReadTuple = nullptr;
    decltype(&::DBFAddNativeFieldType) DBFAddNativeFieldType = nullptr;
    decltype(&::DBFSetLastModifiedDate) DBFSetLastModifiedDate = nullptr;
    decltype(&::DBFWriteStringAttribute) DBFWriteStringAttribute = nullptr;
    decltype(&::DBFWriteNULLAttribute) DBFWriteNULLAttribute = nullptr;
    decltype(&::DBFWriteLogicalAttribute) DBFWriteLogicalAttribute = nullptr;
    decltype(&::DBFWriteAttributeDirectly) DBFWriteAttributeDirectly = nullptr;
};

// The library, loaded on the first call; nullptr when it cannot be loaded or lacks a
// function (`why` then says why).
const ShpLibrary* shpLibrary(QString* why = nullptr);

}  // namespace platform::data
