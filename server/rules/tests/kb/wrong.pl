% Uses the creation callbacks refuse.
no_text :- 'AddAssistantMessage'([warning]).
four :- 'InvokeWindow'(a, 1, "t", "q").
with_argument :- 'IsThereAnyWarning'(x).
