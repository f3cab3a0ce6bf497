#pragma once
// The published properties of the board graph controls, for the test agent. Registered once by an
// explicit call, like the layer's tables.
void RegisterBoardPropTables();
