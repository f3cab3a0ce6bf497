#include "deducta/DXSupportCode.h"

// Loading a knowledge base: uses of external predicates are handed to their creation callbacks
// as the clauses are read (goal expansion, with the clause's variable names and place); errors
// and failed directives are collected with their place; a base that loaded cleanly is then
// checked for calls of predicates that are neither defined nor registered. A base with any error
// is unloaded again, so that no partly loaded base is ever used.
const char* const dxSupportCode = R"PROLOG(
:- module(dx, []).

% Every source file the engine loads is opened checked: a file that another user could have written
% or put in place is refused, and what is read is what was checked.
:- multifile prolog:open_source_hook/3.
prolog:open_source_hook(Path, In, _Options) :-
    dx_checked_source(Path, Text),
    open_string(Text, In),
    set_stream(In, file_name(Path)).

% Compiled files would be loaded without that check: sources only.
:- retractall(user:prolog_file_type(_, qlf)),
   retractall(user:prolog_file_type(qlf, _)).

:- thread_local loading_kb/1, load_error/4.
:- dynamic external_name/1.

user:dx_date_min(date(1, 1, 1)).
user:dx_date_max(date(9999, 12, 31)).

dx_define(Name, Arity, Id) :-
    functor(Head, Name, Arity),
    \+ predicate_property(user:Head, defined),
    Head =.. [_|Args],
    assertz(user:(Head :- dx:dx_call(Id, Args))),
    compile_predicates([user:Name/Arity]).

dx_external(Name) :-
    \+ external_name(Name),
    assertz(external_name(Name)).

:- multifile user:goal_expansion/2.
:- dynamic user:goal_expansion/2.
user:goal_expansion(Goal, Expanded) :-
    prolog_load_context(module, Module),
    loading_kb(Module),
    callable(Goal),
    functor(Goal, Name, _),
    external_name(Name),
    !,
    expand_use(Goal, Name, Module, Expanded).

expand_use(Goal, Name, Module, Expanded) :-
    Goal =.. [_|Written],
    ( prolog_load_context(variable_names, Names) -> true ; Names = [] ),
    ( source_location(File, Line) -> true ; File = '', Line = 0 ),
    (   Written = [First|Rest], is_list(First)
    ->  maplist(option_text, First, Options), Args = Rest
    ;   Options = [], Args = Written
    ),
    maplist(argument_description(Names), Args, Descriptions),
    dx_use(Name, Descriptions, Options, File, Line, Use),
    (   Use >= 0
    ->  parser_number(Module, Parser),
        Expanded = dx:dx_ext(Parser, Use, Args)
    ;   Expanded = dx:dx_refused(Name, File, Line)
    ).

:- thread_local loading_parser/2.
parser_number(Module, Parser) :- loading_parser(Module, Parser).

option_text(Option, Text) :- format(string(Text), "~w", [Option]).

argument_description(Names, Arg, Name-"") :-
    var(Arg), !,
    ( member(Name0=Var, Names), Var == Arg -> atom_string(Name0, Name) ; Name = "_" ).
argument_description(_, Arg, Text-Text) :-
    format(string(Text), "~q", [Arg]).

dx_refused(Name, File, Line) :-
    format(string(Text), "-2147467259||the use of ~w at ~w line ~w was refused when the knowledge base loaded",
           [Name, File, Line]),
    throw(dx_goal_error(Text)).

:- multifile user:message_hook/3.
:- dynamic user:message_hook/3.
user:message_hook(Term, Kind, Lines) :-
    loading_kb(_),
    !,
    (   load_error_message(Term, Kind)
    ->  message_place(Term, File, Line),
        lines_text(Lines, Text),
        assertz(load_error(5501, File, Line, Text))
    ;   true
    ).

load_error_message(_, error).
load_error_message(goal_failed(directive, _), _).
load_error_message(initialization_failure(_, _), _).
load_error_message(initialization_exception(_), _).

message_place(error(_, file(File, Line, _, _)), File, Line) :- !.
message_place(error(_, stream(Stream, Line, _, _)), File, Line) :-
    catch(stream_property(Stream, file_name(File)), _, fail), !.
message_place(_, File, Line) :- source_location(File, Line), !.
message_place(_, '', 0).

lines_text(Lines, Text) :-
    with_output_to(string(Text0), print_message_lines(current_output, '', Lines)),
    split_string(Text0, "", "\n ", [Text1]),
    % The place is logged apart: a syntax error's text starts at its reason.
    (   sub_string(Text1, Before, _, _, "Syntax error:"), Before > 0
    ->  sub_string(Text1, Before, _, 0, Text)
    ;   Text = Text1
    ).

dx_message(dx_goal_error(Text0), Text) :- !, text_to_string(Text0, Text).
dx_message(Error, Text) :-
    (   catch(message_to_text(Error, Message), _, fail)
    ->  true
    ;   format(string(Message), "~q", [Error])
    ),
    string_concat("-2147467259||", Message, Text).

message_to_text(Error, Text) :-
    '$messages':translate_message(Error, Lines, []),
    lines_text(Lines, Text).

% The base is read from the text of the file that was checked (File, absolute), never by its name
% again; what it includes, consults or loads is opened through the check below.
dx_load(Module, File, Text, Parser, Errors) :-
    retractall(load_error(_, _, _, _)),
    discard(Module, File),
    setup_call_cleanup(
        ( asserta(loading_kb(Module)), asserta(loading_parser(Module, Parser)), open_string(Text, In) ),
        catch(load_files(Module:File, [stream(In), if(true), silent(true)]), Error, record_exception(Error)),
        ( retractall(loading_kb(Module)), retractall(loading_parser(Module, _)), close(In) )),
    findall(err(C, F, L, T), load_error(C, F, L, T), Errors0),
    retractall(load_error(_, _, _, _)),
    (   Errors0 == []
    ->  undefined_calls(Module, Errors)
    ;   Errors = Errors0
    ),
    (   Errors == []
    ->  true
    ;   discard(Module, File)
    ).

record_exception(Error) :-
    message_place(Error, File, Line),
    (   catch(message_to_text(Error, Text), _, fail)
    ->  true
    ;   format(string(Text), "~q", [Error])
    ),
    assertz(load_error(5501, File, Line, Text)).

discard(Module, File) :-
    catch(unload_file(File), _, true),
    forall(( current_predicate(Module:Name/Arity),
             functor(Head, Name, Arity),
             \+ predicate_property(Module:Head, imported_from(_)) ),
           catch(abolish(Module:Name/Arity), _, true)).

undefined_calls(Module, Errors) :-
    findall(err(5500, File, Line, Text),
            ( local_clause(Module, Ref, Body),
              body_goal(Body, Module, GoalModule, Goal),
              \+ known(GoalModule, Goal),
              clause_place(Ref, File, Line),
              functor(Goal, Name, Arity),
              format(string(Text), "call of the undefined predicate ~q", [Name/Arity]) ),
            Errors0),
    sort(Errors0, Errors).

local_clause(Module, Ref, Body) :-
    current_predicate(Module:Name/Arity),
    functor(Head, Name, Arity),
    \+ predicate_property(Module:Head, imported_from(_)),
    \+ predicate_property(Module:Head, foreign),
    catch(clause(Module:Head, Body, Ref), _, fail).

clause_place(Ref, File, Line) :-
    ( clause_property(Ref, file(File)) -> true ; File = '' ),
    ( clause_property(Ref, line_count(Line)) -> true ; Line = 0 ).

body_goal(Goal, _, _, _) :- var(Goal), !, fail.
body_goal(M:Goal, _, GM, G) :- !, atom(M), body_goal(Goal, M, GM, G).
body_goal((A, B), M, GM, G) :- !, ( body_goal(A, M, GM, G) ; body_goal(B, M, GM, G) ).
body_goal((A ; B), M, GM, G) :- !, ( body_goal(A, M, GM, G) ; body_goal(B, M, GM, G) ).
body_goal((A -> B), M, GM, G) :- !, ( body_goal(A, M, GM, G) ; body_goal(B, M, GM, G) ).
body_goal((A *-> B), M, GM, G) :- !, ( body_goal(A, M, GM, G) ; body_goal(B, M, GM, G) ).
body_goal(\+ A, M, GM, G) :- !, body_goal(A, M, GM, G).
body_goal(Goal, M, GM, G) :-
    callable(Goal),
    (   GM = M, G = Goal
    ;   predicate_property(M:Goal, meta_predicate(MetaArgs)),
        arg(I, MetaArgs, S), ( S == 0 ; S == (^) ),
        arg(I, Goal, A0), strip_carets(A0, A),
        body_goal(A, M, GM, G)
    ).

strip_carets(A, A) :- var(A), !.
strip_carets(_^A0, A) :- !, strip_carets(A0, A).
strip_carets(A, A).

known(M, Goal) :- predicate_property(M:Goal, defined), !.
known(M, Goal) :- functor(Goal, Name, Arity), catch('$find_library'(M, Name, Arity, _, _), _, fail), !.

dx_read_goal(Module, Text, goal(Goal, Names)) :-
    term_string(Goal, Text, [variable_names(Names), module(Module)]).
)PROLOG";
