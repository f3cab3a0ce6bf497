% The sample knowledge base of the engine layer's tests and of rulerun.

% The assistant's entry, with the nine variables the server binds.
rSA_ChangeKanbanDate(_Database, Handle, _LockManager, KanbanID, SeqNo, NewDate, Last, Display, Response) :-
    format(string(Response), "~w ~w ~w ~w ~w ~w", [Handle, KanbanID, SeqNo, NewDate, Last, Display]).

weight_of(Registry, Code, Weight) :-
    'Item.Find'(Registry, Code, Item, _, true),
    'Part.GetWeight'(Item, Weight).

notes(First, Second) :-
    'Note'([warning], First),
    'Note'(['ERROR'], Second).

tally(N) :- 'Tally'(N).
tally_three(List) :- findall(N, (between(1, 3, _), tally(N)), List).

waited(Milliseconds, Out) :- 'Wait'(Milliseconds, Out).

wrong_use :- 'Tally'(a, b).

entry("first") :- 'Bump'(_).
entry("second") :- 'Bump'(_).
entry_once(R) :- entry(R), !.

caught(Mode, Text) :- catch('Fail'(Mode, _), dx_goal_error(Text), true).
