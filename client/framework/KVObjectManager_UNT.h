#pragma once
// The list of every live automation object of the client, in registration order. It does not own
// them; the application object saves all boards through it.
#include <vector>

class TKVAutoObject;

using TKVComObjectList = std::vector<TKVAutoObject*>;

// Null until the first registration.
extern TKVComObjectList* GComObjects;

// Appends the object, creating the list at the first registration.
void RegisterComObject(TKVAutoObject* Object);
// Deletes the last entry that is the object. Raises "Internal Error, unassigned GComObjects on
// destruction" when there is no list.
void UnregisterComObject(TKVAutoObject* Object);
// Frees the list at the end of the program.
void FreeComObjects();
