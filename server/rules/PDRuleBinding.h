#pragma once
// The data model as the scheduler-assistant rules see it. RegisterCppMeta registers, once per
// process and before any knowledge base loads, the thirteen classes with their methods, the four
// free functions and the three external predicates, the holders of the native types with their
// print texts, the translation of server exceptions into goal exceptions, and the engine's error
// log into the server log (level 1).
void RegisterCppMeta();
