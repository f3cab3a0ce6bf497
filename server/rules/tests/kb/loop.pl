% A stand-in for the scheduler assistant's knowledge base, for the loop of its thread: each goal
% leaves its inputs on the kanban (its start date becomes 2030/M/1, M = 1 + 1 when last + 2 when
% warnings are shown) and then does what the kanban's id asks.
rSA_ChangeKanbanDate(Db, H, LM, Id, Seq, _Date, Last, Display, Response) :-
    'PDDBLockManager.Lock'(LM, true),
    'PDTRVDatabase.GetKanban'(Db, Id, Seq, K, _, true),
    bit(Last, 1, L), bit(Display, 2, D),
    M is 1 + L + D,
    'PDKanban.SetStartDate'(K, date(2030, M, 1), _),
    act(Id, Db, H, LM, K, Response).

bit(true, V, V).
bit(false, _, 0).

act("A4", _, _, LM, _, "4") :- 'PDDBLockManager.Unlock'(LM).
act("A2", _, _, LM, _, "2") :- 'PDDBLockManager.Unlock'(LM).
act("NONE", _, _, LM, _, _) :- 'PDDBLockManager.Unlock'(LM), fail.
act("TWO", _, _, LM, _, R) :- 'PDDBLockManager.Unlock'(LM), member(R, ["1", "1"]).
act("BOOM", _, _, _, _, _) :- throw(dx_goal_error("-2147467259||boom")).
act("KEEP", _, _, _, _, "1").
act("RES", Db, H, LM, K, "1") :-
    'CreatePDKanbanPV'(V), 'PDKanbanPV.PushBack'(V, K),
    'PDDBLockManager.Unlock'(LM),
    'PDTRVDatabase.SetBeingScheduled'(Db, H, V, true, _, _, true).
act(Id, _, _, LM, _, "1") :- \+ memberchk(Id, ["A4", "A2", "NONE", "TWO", "BOOM", "KEEP", "RES"]), 'PDDBLockManager.Unlock'(LM).
