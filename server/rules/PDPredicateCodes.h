#pragma once
// The engine error codes the rule predicates log (DXLogError, severity 2), beside the engine's own
// 5502 (an input not bound) and 5503 (a use with the wrong number of arguments).
enum PDPredicateCode
{
    PD_DX_NOT_FRAGMENTS = 5509, // an AddAssistantMessage argument not made of whole fragments
    PD_DX_OUTPUT_BOUND = 5510   // the InvokeWindow output already bound
};
