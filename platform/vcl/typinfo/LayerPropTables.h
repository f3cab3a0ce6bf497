#pragma once
// The property tables of the layer's components, controls, forms and grids. Registered once by an
// explicit call, so that a program that never starts the test agent carries no tables at run time.
void RegisterLayerPropTables();
// The grids' tables; part of the above.
void RegisterGridPropTables();
