% Rules for rulerun --plant: the model as the scheduler-assistant rules reach it.

% The kanban of a key, found under the run's lock.
kanban(Db, LM, Id, Seq, Kanban) :-
    'PDDBLockManager.Lock'(LM, true),
    'PDTRVDatabase.GetKanban'(Db, Id, Seq, Kanban, _, true).

% Its type code and print text.
kanban_type(Db, LM, Id, Seq, Type, Text) :-
    kanban(Db, LM, Id, Seq, Kanban),
    'PDKanban.GetKanbanType'(Kanban, Type),
    format(string(Text), "~w", [Kanban]).

% A production kanban's hold flag.
on_hold(Db, LM, Id, Seq, OnHold) :-
    kanban(Db, LM, Id, Seq, Kanban),
    'PDProductionKanban.IsOnHold'(Kanban, OnHold).
