/*
 * Keeps the process-wide translator list and turns the exception being handled into goal text.
 * Translators come first, then the engine's and the core library's types, and a fixed text is the
 * last resort.
 */
#include "deducta/DXErrorBoundary.h"

#include "deducta/DXEngineError.h"
#include "halcyn/HCException.h"

#include <vector>

namespace
{
std::vector<DXExceptionTranslator>& Translators()
{
    // Being function-local, the vector is built on first use, whichever static adds to it.
    static std::vector<DXExceptionTranslator> translators;
    return translators;
}
} // namespace

void DXErrorBoundary::AddExceptionTranslator(DXExceptionTranslator prmTranslator)
{
    Translators().push_back(std::move(prmTranslator));
}

HCString DXErrorBoundary::CurrentExceptionText() noexcept
{
    try
    {
        for (const DXExceptionTranslator& translator : Translators())
        {
            HCString text;
            try
            {
                // The translator rethrows inside this inner try; an exception it does not know
                // lands in the catch below, and the loop moves on.
                if (translator(text))
                    return text;
            }
            catch (...)
            {
                // A translator that does not know the exception lets it go; try the next.
            }
        }
        try
        {
            // Needs an exception being handled, since throw; with none calls std::terminate.
            throw;
        }
        catch (const DXEngineError& e)
        {
            return e.GetGoalText();
        }
        catch (const HCException& e)
        {
            return e.GetMessage();
        }
        catch (...)
        {
            return unknownError;
        }
    }
    catch (...)
    {
        // This catches a failure anywhere above, such as building a text, so the noexcept promise
        // holds.
        return unknownError;
    }
}
