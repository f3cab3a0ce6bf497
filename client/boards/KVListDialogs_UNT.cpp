/*
 * Helpers shared by the board dialogs. One binds a Help button that turns on What's-this mode, one
 * fills a dataset from a fetched list document with one record per element, and one gives the help
 * keyword under a screen point of a two-column list grid.
 */
#include "boards/KVListDialogs_UNT.h"

#include "framework/KVClient_FRM.h"
#include "framework/KVGridColumnHelp.h"
#include "vcl/controls/TButton.h"
#include "vcl/db/TDataSet.h"
#include "vcl/forms/TScreen.h"
#include "vcl/grids/TDBGrid.h"

void BindWhatsThisHelp(TButton* HelpButton)
{
    // Assigning the click handler replaces any the button had. The lambda captures nothing, so it
    // can outlive the caller.
    HelpButton->OnClick = [](TObject*)
    {
        if (KVClientForm != nullptr)
        {
            KVClientForm->WhatsThisMode = true;
        }
        // The help cursor is set even when there is no main window to take the mode.
        Screen->SetCursor(crHelp);
    };
}

void LoadServerList(const std::function<String()>& Fetch, TKVCacheFile& Cache, MSXML::DOMDocument& Document,
                    const String& Path, TDataSet& Dataset,
                    const std::function<void(const TKVAttributeReader&)>& ReadRecord)
{
    const String text = ServerDocument(Fetch);
    SaveAndLoadDocument(Cache, Document, text);
    Dataset.Open();
    TKVElementWalker walker(Path);
    while (walker.Next(Document))
    {
        // Each element gets its own Insert and Post, so a record is posted before the walker moves
        // on to the next element.
        Dataset.Insert();
        ReadRecord(TKVAttributeReader(walker.Current()));
        Dataset.Post();
    }
    Dataset.First();
}

String ListGridHelpAt(TDBGrid& Grid, TPoint ScreenPoint, const String& FirstColumn,
                      const String& SecondColumn)
{
    TPoint point;
    if (!Grid.Visible() || !PointOverControl(Grid, ScreenPoint, point))
    {
        return String();
    }
    int col = -1;
    int row = -1;
    Grid.MouseToCell(point.X, point.Y, col, row);
    // The indicator offset is subtracted, so case 0 is the first data column whether or not the
    // grid shows an indicator column. With an offset of 1, cell column 1 gives FirstColumn and
    // column 2 gives SecondColumn.
    switch (col - Grid.IndicatorOffset())
    {
    case 0:
        return FirstColumn;
    case 1:
        return SecondColumn;
    default:
        return Grid.HelpKeyword;
    }
}
