#pragma once
// What the board dialogs share: the Help button that starts the main window's What's-this mode,
// and filling a memory dataset from one of the server's list documents.
#include "framework/KVDocReader.h"
#include "vcl/rtl/Types.h"

#include <functional>

class TButton;
class TDataSet;
class TDBGrid;

// The button switches What's-this mode on, with the help cursor.
void BindWhatsThisHelp(TButton* HelpButton);

// Fetches a list document (a server error is raised again with the client's text), keeps its copy
// in the cache file, loads it (the parse-error text when it does not parse), then inserts and
// posts one record per element of the path, which ReadRecord fills from the element's attributes.
// The dataset is opened first and left on its first record.
void LoadServerList(const std::function<String()>& Fetch, TKVCacheFile& Cache, MSXML::DOMDocument& Document,
                    const String& Path, TDataSet& Dataset,
                    const std::function<void(const TKVAttributeReader&)>& ReadRecord);

// The help keyword of a two-column list grid at a point of the screen: the grid's own, then the
// first or second column's over those columns. Empty when the point is not over the grid.
String ListGridHelpAt(TDBGrid& Grid, TPoint ScreenPoint, const String& FirstColumn,
                      const String& SecondColumn);
