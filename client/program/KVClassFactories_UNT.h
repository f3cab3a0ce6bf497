#pragma once
// The class objects of the client's eight automation classes: each creation makes a new object in
// the GUI thread. The program's composition root: it alone names the boards' classes.
#include "framework/KVClassTable_UNT.h"

#include <vector>

// The eight classes with their factories (made at the first use, kept until the program ends).
const std::vector<TKVClassEntry>& ClientClasses();

// Makes the eight the framework's class table (SetClientClasses); the program calls it at its
// start, a test before it opens the main window. Calling it again changes nothing.
void InstallClientClasses();
