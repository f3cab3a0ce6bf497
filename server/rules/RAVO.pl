% The scheduler assistant's knowledge base "RAVO": one planner's move of a kanban to a new day.
%
% rSA_ChangeKanbanDate(+Db, +Handle, +LockManager, +KanbanId, +SeqNo, +NewDate, +LastKanban,
%                      +DisplayWarnings, -Response)
% has exactly one solution or ends in an exception whose message is the request's result. Response
% is the planner's answer ("1" continue, "2" continue and ignore warnings, "3" do not move this
% kanban, "4" stop); it stays unbound when no question was asked.
%
% Model values are used only inside the lock hold they were found in: every locked step finds the
% kanban again by its key. Nothing that waits (the question) or takes the lock itself (reserving,
% writing back) runs while the lock is held.

:- thread_local moved/1.        % moved(Handle): a kanban of the request stands on its new day

rSA_ChangeKanbanDate(Db, H, LM, Id, Seq, Date, Last, Display, Response) :-
    (   once(change(Db, H, LM, Id, Seq, Date, Last, Display, Answer))
    ->  true
    ;   unlock(LM),
        key(Id, Seq, Key),
        format(string(Text), "-2147467259||The scheduler assistant rules failed for kanban ~w.", [Key]),
        throw(dx_goal_error(Text))
    ),
    (   Answer == none -> true ; Response = Answer ).

change(Db, H, LM, Id, Seq, Date, Last, Display, Answer) :-
    key(Id, Seq, Key),
    found(Db, LM, Id, Seq, Key, V),
    unlock(LM),
    'PDTRVDatabase.SetBeingScheduled'(Db, H, V, true, ReserveMsg, _, Reserved),
    (   Reserved == true
    ->  checked(Db, LM, Id, Seq, Key, Date, Check),
        answered(Db, H, Key, Date, Last, Display, Check, release(Db, H, V), Answer0),
        settle(Db, LM, H, Id, Seq, Key, V, Date, Check, Answer0, Moved),
        format(string(Refusal), "-2146696950||~w", [Key])
    ;   % Another request holds the kanban: nothing of it is touched, and nothing is released.
        key_args(Key, Args),
        message_xml(12159, 0, Date, Args, Blocking),
        answered(Db, H, Key, Date, Last, Display, check([Blocking], [], [], already(false)), true, Answer0),
        Moved = false,
        string_concat("12159||", ReserveMsg, Refusal)
    ),
    (   Moved == true -> assertz(moved(H)) ; true ),
    (   ( Last == true ; Answer0 == "4" ), \+ moved(H)
    ->  retractall(moved(H)),
        throw(dx_goal_error(Refusal))
    ;   true
    ),
    (   Last == true -> retractall(moved(H)) ; true ),
    Answer = Answer0.

% The planner's answer; without one in time the reservation is given back (Release) and the
% request ends.
answered(Db, H, Key, Date, Last, Display, Check, Release, Answer) :-
    catch(decide(Db, H, Key, Date, Last, Display, Check, Answer), no_answer,
          ( call(Release),
            format(string(Text), "-2147467259||No answer was given for kanban ~w.", [Key]),
            throw(dx_goal_error(Text)) )).

% ---- Step 1: the kanban and its vector, under the lock.

found(Db, LM, Id, Seq, Key, V) :-
    kanban(Db, LM, Id, Seq, Key, K),
    'CreatePDKanbanPV'(V),
    'PDKanbanPV.PushBack'(V, K).

kanban(Db, LM, Id, Seq, Key, K) :-
    lock(LM),
    (   'PDTRVDatabase.GetKanban'(Db, Id, Seq, K, _, true) -> true ; refuse(LM, "-2146696955", Key) ),
    (   'PDKanban.GetIsProduction'(K, true) -> true ; refuse(LM, "-2146696949", Key) ),
    'PDProductionKanban.GetProductionCellP'(K, Cell),
    (   Cell \== null -> true ; refuse(LM, "-2146696950", Key) ).

refuse(LM, Code, Key) :-
    unlock(LM),
    format(string(Text), "~w||~w", [Code, Key]),
    throw(dx_goal_error(Text)).

% ---- Step 3: the checks and the trial move, under the lock; the model is left as it was.
% check(Blocking, Warnings, Navigations, already(OnTheDay)): message fragments of each kind.

checked(Db, LM, Id, Seq, Key, Date, check(Blocking, Warnings, Navs, already(Already))) :-
    kanban(Db, LM, Id, Seq, Key, K),
    'PDProductionKanban.GetEffectivePDSchedule'(K, false, S),
    (   S \== null, 'PDSchedule.GetDate'(S, Date)
    ->  Already = true, Blocking = [], Warnings = [], Navs = []
    ;   Already = false,
        hard_stops(K, S, Key, Date, Hard),
        (   Hard \== []
        ->  Blocking = Hard, Warnings = [], Navs = []
        ;   date_rules(K, Key, Date, Dated),
            (   Dated \== []
            ->  Blocking = Dated, Warnings = [], Navs = []
            ;   trial(K, S, Key, Date, Blocking, CapacityWarnings),
                orders(K, Key, Date, OrderWarnings, Navs),
                append(CapacityWarnings, OrderWarnings, Warnings)
            )
        )
    ),
    unlock(LM).

hard_stops(K, S, Key, Date, Messages) :-
    key_args(Key, Args),
    'PDKanban.GetStatus'(K, Status),
    'PDProductionKanban.IsOnHold'(K, OnHold),
    (   Status =:= 40 -> message_xml(12127, 0, Date, Args, M), Messages = [M]
    ;   OnHold == true -> message_xml(12188, 0, Date, Args, M), Messages = [M]
    ;   S == null -> message_xml(12183, 0, Date, Args, M), Messages = [M]
    ;   Status =:= 30, 'PDSchedule.GetFlowline'(S, Line), Line > 0
    ->  message_xml(12125, 0, Date, Args, M), Messages = [M]
    ;   Messages = []
    ).

date_rules(K, Key, Date, Messages) :-
    'GetCurrentDate'(Today),
    'PDKanban.GetStatus'(K, Status),
    'PDKanban.GetStartDate'(K, Start),
    'PDKanban.GetDueDate'(K, Due),
    'PDProductionKanban.GetProductionCellP'(K, Cell),
    day_text(Date, Day),
    (   Date @< Today
    ->  message_xml(12005, 0, Date, [], M), Messages = [M]
    ;   dated(Due), Due @< Today, Date \== Today
    ->  message_xml(12186, 0, Date, [], M), Messages = [M]
    ;   Status =:= 20, outside(Date, Start, Due)
    ->  message_xml(12123, 0, Date, [text(Key), text(Day)], M), Messages = [M]
    ;   Status =:= 30, outside(Date, Start, Due)
    ->  message_xml(12187, 0, Date, [text(Key), text(Day)], M), Messages = [M]
    ;   Status =:= 10, dated(Due), Date @> Due, 'PDProductionCell.GetAllowDueDateChange'(Cell, false)
    ->  day_text(Due, DueDay),
        'PDProductionCell.GetCellId'(Cell, CellId),
        message_xml(12189, 0, Date, [text(Key), text(Day), text(DueDay), text(CellId)], M), Messages = [M]
    ;   Messages = []
    ).

outside(Date, Start, _) :- dated(Start), Date @< Start.
outside(Date, _, Due) :- dated(Due), Date @> Due.

% A date the kanban carries: not "no date" (the first day of year 1, or 1970/01/01) nor unset.
dated(date(Y, M, D)) :- Y > 1, date(Y, M, D) \== date(1970, 1, 1).

% The capacity picture of the new day, with the kanban moved there for the time of the reading.
trial(K, S, Key, Date, Blocking, Warnings) :-
    'PDProductionKanban.GetProductionCellP'(K, Cell),
    'PDKanban.GetItemP'(K, Item),
    'PDProductionCell.GetCellId'(Cell, CellId),
    'PDItem.GetCode'(Item, ItemCode),
    day_text(Date, Day),
    next_day(Date, Next),
    'PDProductionCell.GenerateDailyBucket'(Cell, Date, Next),
    (   'PDProductionCell.GetEffectiveResources'(Cell, Date, null)
    ->  message_xml(12145, 0, Date, [text(Day), text(CellId)], M), Blocking = [M], Warnings = []
    ;   'PDProductionCell.GetEffectiveLineBalanceInfo'(Cell, Date, Item, null)
    ->  message_xml(12149, 0, Date, [text(Day), text(CellId), text(ItemCode)], M), Blocking = [M], Warnings = []
    ;   assignment(Cell, S, Item, Key, Date, Day, CellId, ItemCode, Assigned),
        moved_capacity(K, S, Cell, Item, Key, Date, Day, Next, Moved),
        (   Moved = refused(M) -> Blocking = [M], Warnings = Assigned
        ;   Blocking = [], append(Assigned, Moved, Warnings)
        )
    ).

% The kanban's cell assignment must be in force on the new day.
assignment(Cell, S, Item, Key, Date, Day, CellId, ItemCode, Messages) :-
    (   'PDProductionCell.GetCellAssignments'(Cell, Date, Item, A), A \== null
    ->  Messages = []
    ;   'PDSchedule.GetDate'(S, Old),
        'PDProductionCell.GetCellAssignments'(Cell, Old, Item, A), A \== null
    ->  'PDCellAssignments.GetEffectiveDate'(A, From),
        'PDCellAssignments.GetExpiryDate'(A, To),
        day_text(From, FromDay),
        day_text(To, ToDay),
        message_xml(12157, 1, Date, [text(Key), text(Day), text(FromDay), text(ToDay)], M), Messages = [M]
    ;   message_xml(12147, 1, Date, [text(Day), text(CellId), text(ItemCode)], M), Messages = [M]
    ).

moved_capacity(K, S, Cell, Item, Key, Date, Day, Next, Outcome) :-
    'PDKanban.GetStartDate'(K, Start),
    'PDKanban.GetDueDate'(K, Due),
    'PDSchedule.CopyValues'(S),
    (   set_date(Cell, S, Item, Date)
    ->  'PDProductionCell.GenerateDailyBucket'(Cell, Date, Next),
        'PDSchedule.GetDuration'(S, Required),
        'PDProductionKanban.GetIsOneTime'(K, OneTime),
        (   OneTime == true
        ->  'PDProductionCell.GetOneTimeAvailableCapacity'(Cell, Date, Left)
        ;   'PDProductionCell.GetRepAvailableCapacity'(Cell, Date, Left)
        ),
        (   Left < 0
        ->  Needed is round(Required),
            Available is round(Left + Required),
            message_xml(12119, 1, Date,
                        [text(Key), text(Day), minutes(Needed), minutes(Available)], M),
            Outcome = [M]
        ;   Outcome = []
        )
    ;   message_xml(12155, 0, Date, [text(Key), text(Day)], M),
        Outcome = refused(M)
    ),
    put_back(K, S, Start, Due),
    'PDProductionCell.GenerateDailyBucket'(Cell, Date, Next).

set_date(Cell, S, Item, Date) :-
    'PDProductionCell.GetProductionCellType'(Cell, Type),
    (   Type =:= 20 -> 'PDSchedule.SetDateMulti'(S, Date, Item, true)
    ;   'PDSchedule.SetDateMixed'(S, Date, true)
    ).

put_back(K, S, Start, Due) :-
    'PDSchedule.CopyOldValues'(S),
    'PDKanban.SetStartDate'(K, Start, _),
    'PDKanban.SetDueDate'(K, Due, _).

% The kanban's sales order, its production children and parent and its purchase children.
orders(K, Key, Date, Warnings, Navs) :-
    'PDProductionKanban.GetSalesOrderP'(K, Order),
    (   Order \== null,
        'PDSalesOrder.GetDeliveryDate'(Order, Delivery),
        dated(Delivery),
        Delivery @=< Date
    ->  'PDSalesOrder.GetOrderNumber'(Order, Number),
        day_text(Delivery, DeliveryDay),
        (   Delivery == Date -> Id = 12174 ; Id = 12130 ),
        message_xml(Id, 1, Date, [text(Key), text(DeliveryDay), text(Number)], M),
        OrderWarnings = [M]
    ;   OrderWarnings = []
    ),
    'PDKanban.GetNbChildren'(K, N),
    Last is N - 1,
    findall(W, (between(0, Last, I), 'PDKanban.GetChild'(K, I, C), child_warning(C, Key, Date, W)), ChildWarnings),
    'PDKanban.GetParentP'(K, Parent),
    (   Parent \== null, scheduled_on(Parent, ParentDate), ParentDate @< Date
    ->  kanban_key(Parent, ParentKey),
        message_xml(12132, 1, Date, [text(ParentKey), text(Key)], PM),
        ParentWarnings = [PM]
    ;   ParentWarnings = []
    ),
    append([OrderWarnings, ChildWarnings, ParentWarnings], Warnings),
    (   ( ChildWarnings \== [] ; ParentWarnings \== [] )
    ->  key_parts(Key, KanbanId, SeqText),
        navigation_xml(KanbanId, SeqText, Nav),
        Navs = [Nav]
    ;   Navs = []
    ).

child_warning(C, Key, Date, W) :-
    kanban_key(C, ChildKey),
    (   'PDKanban.GetIsProduction'(C, true)
    ->  scheduled_on(C, ChildDate), ChildDate @> Date,
        message_xml(12132, 1, Date, [text(Key), text(ChildKey)], W)
    ;   'PDKanban.GetDueDate'(C, Due), dated(Due), Due @>= Date,
        (   Due == Date -> Id = 12151 ; Id = 12153 ),
        message_xml(Id, 1, Date, [text(Key), text(ChildKey)], W)
    ).

scheduled_on(K, Day) :-
    'PDProductionKanban.GetEffectivePDSchedule'(K, false, S),
    S \== null,
    'PDSchedule.GetDate'(S, Day).

kanban_key(K, Key) :-
    'PDKanban.GetKanbanId'(K, Id),
    'PDKanban.GetSeqNo'(K, Seq),
    key(Id, Seq, Key).

% ---- Step 4: the question, asked without the lock.

decide(Db, H, Key, Date, Last, Display, check(Blocking, Warnings, Navs, _), Answer) :-
    (   Blocking \== []
    ->  atomic_list_concat(Blocking, BlockingText),
        'AddAssistantMessage'(['ERROR'], BlockingText),
        ( Last == true -> Offered = [3] ; Offered = [3, 4] ),
        ask(Db, H, Key, Date, 12138, Offered, Navs, Answer)
    ;   Warnings \== [], Display == true
    ->  atomic_list_concat(Warnings, WarningText),
        atomic_list_concat(Navs, NavText),
        'AddAssistantMessage'(['WARNING'], WarningText, NavText),
        ( Last == true -> Offered = [1, 3] ; Offered = [1, 2, 3, 4] ),
        ask(Db, H, Key, Date, 12121, Offered, [], Answer)
    ;   Answer = none
    ).

ask(Db, H, Key, Date, MainId, Offered, Navs, Answer) :-
    (   Navs \== [] -> atomic_list_concat(Navs, NavText), 'AddAssistantMessage'(['ERROR'], "", NavText) ; true ),
    question_xml(Key, Date, MainId, Offered, Question),
    (   'InvokeWindow'(Db, H, "SchedulerAssistant", Question, Text)
    ->  (   number_string(N, Text), memberchk(N, Offered) -> number_string(N, Answer) ; Answer = "3" )
    ;   throw(no_answer)
    ).

% ---- Steps 5 and 6: the move written back, or given up; the reservation released either way.

settle(Db, LM, H, Id, Seq, Key, V, Date, check(Blocking, _, _, already(Already)), Answer, Moved) :-
    (   Blocking \== []
    ->  release(Db, H, V), Moved = false
    ;   Already == true
    ->  release(Db, H, V), Moved = true
    ;   memberchk(Answer, ["3", "4"])
    ->  release(Db, H, V), Moved = false
    ;   move(Db, LM, H, Id, Seq, Key, V, Date, Start, Due),
        'PDTRVDatabase.UpdateTRV'(Db, V, Msg, _, Written),
        (   Written == true
        ->  release(Db, H, V), Moved = true
        ;   give_back(Db, LM, Id, Seq, Key, Start, Due),
            release(Db, H, V),
            throw(dx_goal_error(Msg))
        )
    ).

% Start and Due are the kanban's dates before the move, for putting it back.
move(Db, LM, H, Id, Seq, Key, V, Date, Start, Due) :-
    kanban(Db, LM, Id, Seq, Key, K),
    'PDProductionKanban.GetEffectivePDSchedule'(K, false, S),
    'PDProductionKanban.GetProductionCellP'(K, Cell),
    'PDKanban.GetItemP'(K, Item),
    'PDKanban.GetStartDate'(K, Start),
    'PDKanban.GetDueDate'(K, Due),
    'PDProductionKanban.SetOldDueDate'(K, Due, _),
    'PDSchedule.CopyValues'(S),
    (   set_date(Cell, S, Item, Date)
    ->  unlock(LM)
    ;   'PDSchedule.CopyOldValues'(S),
        unlock(LM),
        release(Db, H, V),
        day_text(Date, Day),
        format(string(Text), "-2147467259||The schedule of the kanban ~w could not be moved to ~w.", [Key, Day]),
        throw(dx_goal_error(Text))
    ).

% A refused write-back leaves the board as the ERP has it: the old values come back, the dates
% an empty kanban's move carried along included.
give_back(Db, LM, Id, Seq, Key, Start, Due) :-
    kanban(Db, LM, Id, Seq, Key, K),
    'PDProductionKanban.GetEffectivePDSchedule'(K, false, S),
    (   S \== null -> put_back(K, S, Start, Due) ; true ),
    unlock(LM).

release(Db, H, V) :-
    'PDTRVDatabase.SetBeingScheduled'(Db, H, V, false, _, _, _).

lock(LM) :-
    (   'PDDBLockManager.Lock'(LM, true)
    ->  true
    ;   throw(dx_goal_error("-2146696937||"))
    ).

unlock(LM) :- 'PDDBLockManager.Unlock'(LM).

% ---- The question document and its fragments.

question_xml(Key, Date, MainId, Offered, Xml) :-
    day_text(Date, Day),
    message_xml_main(MainId, [text(Key), text(Day)], Main),
    findall(R, (member(Value, Offered), response_xml(Value, Key, R)), Responses),
    atomic_list_concat(Responses, ResponseText),
    format(string(Xml), "<DXQuestion>~w<Response>~w</Response></DXQuestion>", [Main, ResponseText]).

message_xml_main(Id, Args, Xml) :-
    args_xml(Args, "MessageArg", ArgText),
    format(string(Xml), "<Message MsgID=\"~w\">~w</Message>", [Id, ArgText]).

response_xml(1, _, Xml) :- format(string(Xml), "<ResponseMsg Value=\"1\" MsgID=\"12139\">Continue</ResponseMsg>", []).
response_xml(2, _, Xml) :-
    format(string(Xml), "<ResponseMsg Value=\"2\" MsgID=\"12140\">Continue and ignore warnings</ResponseMsg>", []).
response_xml(3, Key, Xml) :-
    escaped(Key, K),
    format(string(Xml), "<ResponseMsg Value=\"3\" MsgID=\"12141\"><ResponseArg>~w</ResponseArg></ResponseMsg>", [K]).
response_xml(4, _, Xml) :-
    format(string(Xml), "<ResponseMsg Value=\"4\" MsgID=\"12142\">Stop drag-and-drop</ResponseMsg>", []).

% A warning fragment: Level 0 blocks the move, 1 warns.
message_xml(Id, Level, Date, Args, Xml) :-
    day_text(Date, Day),
    args_xml(Args, "MessageArg", ArgText),
    english(Id, English),
    (   Args == [] -> escaped(English, Body) ; Body = ArgText ),
    args_xml(Args, "SummaryArg", SummaryArgs),
    (   Args == [] -> SummaryBody = Body ; SummaryBody = SummaryArgs ),
    (   Level =:= 0 -> Icon = "Error" ; Icon = "Warning" ),
    format(string(Xml),
           "<Message MsgID=\"~w\" Level=\"~w\" Date=\"~w\">~w<Summary MsgID=\"~w\">~w</Summary><Icon>~w</Icon></Message>",
           [Id, Level, Day, Body, Id, SummaryBody, Icon]).

navigation_xml(KanbanId, SeqText, Xml) :-
    escaped(KanbanId, I),
    escaped(SeqText, S),
    format(string(Xml),
           "<Navigation WindowID=\"KDB\" MsgID=\"12156\">View Kanban Dependencies...<Param>~w</Param><Param>~w</Param></Navigation>",
           [I, S]).

args_xml(Args, Name, Text) :-
    findall(X, (member(A, Args), arg_xml(A, Name, X)), Xs),
    atomic_list_concat(Xs, Text).

arg_xml(text(T), Name, X) :-
    escaped(T, E),
    format(string(X), "<~w>~w</~w>", [Name, E, Name]).
arg_xml(minutes(N), Name, X) :-
    format(string(X), "<~w Type=\"DURATION-MINUTE\">~w</~w>", [Name, N, Name]).

% The English text of a message that takes no argument, for the element's child.
english(12005, "Invalid selected date") :- !.
english(12186, "Kanbans that have due date in the past, can only be scheduled on current date.") :- !.
english(_, "").

key_args(Key, [text(Key)]).

% "&" first, so that the escapes themselves are not escaped again.
escaped(Text, Escaped) :-
    text_to_string(Text, S),
    string_chars(S, Chars),
    foldl(escape_char, Chars, Parts, []),
    atomic_list_concat(Parts, A),
    atom_string(A, Escaped).
escape_char(C, [E|T], T) :- escape(C, E), !.
escape_char(C, [C|T], T).
escape('&', '&amp;').
escape('<', '&lt;').
escape('>', '&gt;').
escape('"', '&quot;').
escape('\'', '&apos;').

% ---- Keys and days.

key(Id, Seq, Key) :- format(string(Key), "~w:~w", [Id, Seq]).

% The kanban id is what stands before the last colon: an id may hold colons of its own.
key_parts(Key, Id, Seq) :-
    sub_string(Key, Before, 1, After, ":"),
    \+ ( sub_string(Key, B2, 1, _, ":"), B2 > Before ),
    !,
    sub_string(Key, 0, Before, _, Id),
    sub_string(Key, _, After, 0, Seq).

day_text(date(Y, M, D), Text) :- !, format(string(Text), "~d/~|~`0t~d~2+/~|~`0t~d~2+", [Y, M, D]).
day_text(_, "").

next_day(date(Y, M, D), date(Y1, M1, D1)) :-
    D0 is D + 1,
    date_time_stamp(date(Y, M, D0, 0, 0, 0, 0, -, -), Stamp),
    stamp_date_time(Stamp, date(Y1, M1, D1, _, _, _, _, _, _), 'UTC').
