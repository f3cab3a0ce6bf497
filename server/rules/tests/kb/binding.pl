% Rules of the rule-binding tests: the uses of the external predicates.
message(Messages) :- 'AddAssistantMessage'([warning], Messages).
message(Messages, Navigations) :- 'AddAssistantMessage'([warning], Messages, Navigations).
error_message(Messages) :- 'AddAssistantMessage'(['ERROR'], Messages).

any_warning(true) :- 'IsThereAnyWarning', !.
any_warning(false).
warned_before_after(Before, After) :-
    any_warning(Before), message("<Message>a</Message>"), any_warning(After).

ask(Db, Handle, Question, Answer) :- 'InvokeWindow'(Db, Handle, "text", Question, Answer).
ask_after(Db, Handle, Messages, Navigations, Question, Answer) :-
    message(Messages, Navigations), ask(Db, Handle, Question, Answer).

locked_kanban(Db, LM, Id, Seq, K) :-
    'PDDBLockManager.Lock'(LM, true), 'PDTRVDatabase.GetKanban'(Db, Id, Seq, K, _, true).
