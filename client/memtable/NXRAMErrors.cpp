/*
 * Holds the message texts raised as a plain Exception when a passed-in row's field count, or one
 * of its field types, disagrees with the table's field definitions.
 */
#include "memtable/NXRAMErrors.h"

const wchar_t* const NXRAMFieldCountMismatch =
    L"DEVELOPPER NOTE: Mismatch between ARecordStruct.FieldCount and FFieldDefs.Count.";
const wchar_t* const NXRAMFieldTypeMismatch = L"DEVELOPPER NOTE: Mismatch between "
                                              L"ARecordStruct.FieldArrayPtr^[ VI ].FieldType and "
                                              L"FFieldDefs[ VI ].DataType.";
