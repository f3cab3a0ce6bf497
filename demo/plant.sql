-- The demo plant: a small brake-component plant with three cells over six weeks,
-- 2027-03-01 (Monday) to 2027-04-11 (Sunday).  The board date of the demo is 2027-03-17.
--
--   sqlite3 demo.db < demo/plant.sql
--
-- Tables carry the ERP's table codes, columns the column codes the board server reads.
-- Dates are texts "YYYY-MM-DD", date-times "YYYY-MM-DD HH:MM:SS"; a NULL expiry date is open-ended.
-- Yes/no codes are 10 (yes) and 20 (no); time units 10 (hours) and 20 (minutes).
-- The DROP and CREATE statements, all that comes before the first INSERT, are also the schema of the
-- plants tools/plantgen generates: it takes them from this file when it is built.

BEGIN TRANSACTION;

DROP TABLE IF EXISTS kvpcd006;
DROP TABLE IF EXISTS kvkan110;
DROP TABLE IF EXISTS kvkan120;
DROP TABLE IF EXISTS kvkan250;
DROP TABLE IF EXISTS kvcom001;
DROP TABLE IF EXISTS kvpcd003;
DROP TABLE IF EXISTS kvpcd002;
DROP TABLE IF EXISTS kvpcd005;
DROP TABLE IF EXISTS kvpcd004;
DROP TABLE IF EXISTS kvpcd001;
DROP TABLE IF EXISTS kvcom011;
DROP TABLE IF EXISTS kvcom010;
DROP TABLE IF EXISTS kvpsm001;

-- Items
CREATE TABLE kvpsm001 (
  item TEXT NOT NULL,       -- item code
  dsca TEXT,                -- description
  kitm INTEGER NOT NULL,    -- item type: 10 manufactured, 20 purchased
  cwar TEXT NOT NULL,       -- warehouse
  ldtm INTEGER NOT NULL,    -- lead time
  tunt INTEGER NOT NULL,    -- lead-time unit
  PRIMARY KEY (item)
);

-- Calendars
CREATE TABLE kvcom010 (
  ccal TEXT NOT NULL,       -- calendar code
  PRIMARY KEY (ccal)
);

-- Calendar lines: working hours per calendar day
CREATE TABLE kvcom011 (
  ccal TEXT NOT NULL,       -- calendar
  date TEXT NOT NULL,       -- day
  whrs REAL NOT NULL,       -- working hours (0: no work)
  PRIMARY KEY (ccal, date)
);

-- Production cells
CREATE TABLE kvpcd001 (
  cell TEXT NOT NULL,       -- cell code
  dsca TEXT,                -- description
  ccal TEXT NOT NULL,       -- calendar
  ctyp INTEGER NOT NULL,    -- cell type: 10 mixed-model, 20 multi-model
  sflt REAL NOT NULL,       -- extra minutes added once to a kanban's duration
  addc INTEGER NOT NULL,    -- due dates may follow a moved start: 10 yes, 20 no
  PRIMARY KEY (cell)
);

-- Cell assignments: items a cell makes, with their extra time
CREATE TABLE kvpcd004 (
  cell TEXT NOT NULL,       -- cell
  seqn INTEGER NOT NULL,    -- sequence number within the cell
  item TEXT NOT NULL,       -- item
  efdt TEXT,                -- effective date
  exdt TEXT,                -- expiry date (NULL: open)
  stme REAL NOT NULL,       -- extra time added once to each schedule of the item
  tunt INTEGER NOT NULL,    -- time unit of the extra time
  PRIMARY KEY (cell, seqn)
);

-- Line balances
CREATE TABLE kvpcd005 (
  item TEXT,                -- item (multi-model cells only; NULL on mixed-model cells)
  lbid TEXT NOT NULL,       -- line-balance id
  efdt TEXT,                -- effective date
  exdt TEXT,                -- expiry date (NULL: open)
  dflb INTEGER NOT NULL,    -- default line balance: 10 yes, 20 no
  takt REAL NOT NULL,       -- takt time: time per unit
  cycl REAL NOT NULL,       -- cycle time: time added once per schedule
  tunt INTEGER NOT NULL,    -- time unit of takt and cycle time
  nofp INTEGER NOT NULL,    -- operators per flow line this balance is made for
  cell TEXT NOT NULL        -- cell
);

-- Resources: staffing of a cell over a period
CREATE TABLE kvpcd002 (
  cell TEXT NOT NULL,       -- cell
  seqn INTEGER NOT NULL,    -- sequence number within the cell
  efdt TEXT,                -- effective date
  exdt TEXT,                -- expiry date (NULL: open)
  nofl INTEGER NOT NULL,    -- flow lines
  noop INTEGER NOT NULL,    -- operators on the cell
  perc REAL NOT NULL,       -- percent of the day's capacity replenishment kanbans may take
  PRIMARY KEY (cell, seqn)
);

-- Capacity adjustments: one-day change of a cell's capacity
CREATE TABLE kvpcd003 (
  date TEXT NOT NULL,       -- day
  adty INTEGER NOT NULL,    -- 20 subtract, 10 add
  dutn REAL NOT NULL,       -- duration
  tunt INTEGER NOT NULL,    -- time unit of the duration
  cell TEXT NOT NULL,       -- cell
  PRIMARY KEY (cell, date)
);

-- Remarks: the hold reason codes
CREATE TABLE kvcom001 (
  reco TEXT NOT NULL,       -- reason code
  dsca TEXT NOT NULL,       -- description
  PRIMARY KEY (reco)
);

-- Sales order lines
CREATE TABLE kvkan250 (
  sono TEXT NOT NULL,       -- order number
  spno INTEGER NOT NULL,    -- position number
  ddat TEXT NOT NULL,       -- delivery date
  PRIMARY KEY (sono, spno)
);

-- Production kanbans
CREATE TABLE kvkan120 (
  kbid TEXT NOT NULL,       -- kanban id
  seqn INTEGER NOT NULL,    -- card number within the kanban id
  kbst INTEGER NOT NULL,    -- status
  item TEXT NOT NULL,       -- item
  cwar TEXT NOT NULL,       -- warehouse
  kbqt INTEGER NOT NULL,    -- quantity
  stdt TEXT,                -- start date
  endt TEXT,                -- due date
  cell TEXT,                -- production cell (NULL only for category 30)
  reco TEXT,                -- hold reason code
  pkid TEXT,                -- parent kanban id
  pksq INTEGER NOT NULL,    -- parent card number (0: no parent)
  type INTEGER NOT NULL,    -- policy: 10 replenishment, 20 one-time
  hold INTEGER NOT NULL,    -- on hold: 10 yes, 20 no
  orno TEXT,                -- sales order number (NULL: none)
  orpo INTEGER NOT NULL,    -- sales order position (0: none)
  kbct INTEGER NOT NULL,    -- category
  PRIMARY KEY (kbid, seqn)
);

-- Supplier kanbans
CREATE TABLE kvkan110 (
  kbid TEXT NOT NULL,       -- kanban id
  seqn INTEGER NOT NULL,    -- card number within the kanban id
  item TEXT NOT NULL,       -- item
  cwar TEXT NOT NULL,       -- warehouse
  kbqt INTEGER NOT NULL,    -- quantity
  stdt TEXT,                -- start (order) date
  endt TEXT,                -- due date
  bpid TEXT,                -- supplier
  kbst INTEGER NOT NULL,    -- status
  reco TEXT,                -- reason code
  akdt TEXT,                -- acknowledged by the supplier
  rcdt TEXT NOT NULL,       -- received (date-time)
  rldt TEXT NOT NULL,       -- released to the supplier (date-time)
  pkid TEXT,                -- parent (production) kanban id
  pksq INTEGER NOT NULL,    -- parent card number (0: no parent)
  type INTEGER NOT NULL,    -- policy: 10 replenishment, 20 one-time
  esdt TEXT,                -- shipped by the supplier
  kbct INTEGER NOT NULL,    -- category
  puor TEXT,                -- purchase order
  puno INTEGER NOT NULL,    -- purchase order position (0: none)
  PRIMARY KEY (kbid, seqn)
);

-- Schedules
CREATE TABLE kvpcd006 (
  cell TEXT NOT NULL,       -- cell
  pono INTEGER NOT NULL,    -- production sequence on the flow line (0: not on a line)
  sdat TEXT NOT NULL,       -- day
  kbid TEXT NOT NULL,       -- production kanban id
  kbsq INTEGER NOT NULL,    -- production kanban card number
  dutn REAL NOT NULL,       -- duration
  tunt INTEGER NOT NULL,    -- time unit of the duration
  flln INTEGER NOT NULL,    -- flow line (0: not on a line)
  lbid TEXT NOT NULL,       -- line balance
  squa REAL NOT NULL,       -- scheduled quantity
  cqua INTEGER NOT NULL,    -- completed quantity
  sseq INTEGER NOT NULL,    -- schedule number within the kanban
  PRIMARY KEY (kbid, kbsq, sseq)
);

-- Items: manufactured (10) and purchased (20); lead time in hours (10) or minutes (20).
INSERT INTO kvpsm001 (item, dsca, kitm, cwar, ldtm, tunt) VALUES
  ('BRK-100', 'Front brake assembly', 10, 'FG1', 16, 10),
  ('BRK-110', 'Rear brake assembly', 10, 'FG1', 16, 10),
  ('BRK-120', 'Heavy-duty brake assembly', 10, 'FG1', 24, 10),
  ('CAL-200', 'Front caliper', 10, 'WIP', 8, 10),
  ('CAL-210', 'Rear caliper', 10, 'WIP', 8, 10),
  ('CAL-220', 'Caliper repair kit', 10, 'FG1', 8, 10),
  ('HSG-300', 'Caliper housing, front', 10, 'WIP', 240, 20),
  ('HSG-310', 'Caliper housing, rear', 10, 'WIP', 240, 20),
  ('PIS-320', 'Piston 54 mm, chromed', 10, 'WIP', 180, 20),
  ('PIS-330', 'Piston 42 mm, chromed', 10, 'WIP', 180, 20),
  ('BRC-340', 'Mounting bracket', 10, 'WIP', 120, 20),
  ('PAD-400', 'Brake pad set', 20, 'RAW', 72, 10),
  ('SEA-410', 'Seal kit', 20, 'RAW', 48, 10),
  ('BLT-420', 'Nuts & bolts kit', 20, 'RAW', 48, 10),
  ('CST-430', 'Housing casting, front', 20, 'RAW', 120, 10),
  ('CST-440', 'Housing casting, rear', 20, 'RAW', 120, 10),
  ('BAR-450', 'Steel bar 60 mm', 20, 'RAW', 96, 10),
  ('SPR-460', 'Retaining spring', 20, 'RAW', 48, 10),
  ('BLD-470', 'Bleeder screw', 20, 'RAW', 48, 10),
  ('BOX-480', 'Shipping carton', 20, 'RAW', 24, 10);

-- Two working calendars: one shift (ONE) and two shifts (TWO).
INSERT INTO kvcom010 (ccal) VALUES
  ('ONE'),
  ('TWO');

-- One line per calendar day; weekends and the Good Friday holiday (2027-03-26) have 0 hours.
INSERT INTO kvcom011 (ccal, date, whrs) VALUES
  ('ONE', '2027-03-01', 8.0),
  ('TWO', '2027-03-01', 15.5),
  ('ONE', '2027-03-02', 8.0),
  ('TWO', '2027-03-02', 15.5),
  ('ONE', '2027-03-03', 8.0),
  ('TWO', '2027-03-03', 15.5),
  ('ONE', '2027-03-04', 8.0),
  ('TWO', '2027-03-04', 15.5),
  ('ONE', '2027-03-05', 7.5),
  ('TWO', '2027-03-05', 15.5),
  ('ONE', '2027-03-06', 0.0),
  ('TWO', '2027-03-06', 0.0),
  ('ONE', '2027-03-07', 0.0),
  ('TWO', '2027-03-07', 0.0),
  ('ONE', '2027-03-08', 8.0),
  ('TWO', '2027-03-08', 15.5),
  ('ONE', '2027-03-09', 8.0),
  ('TWO', '2027-03-09', 15.5),
  ('ONE', '2027-03-10', 8.0),
  ('TWO', '2027-03-10', 15.5),
  ('ONE', '2027-03-11', 8.0),
  ('TWO', '2027-03-11', 15.5),
  ('ONE', '2027-03-12', 7.5),
  ('TWO', '2027-03-12', 15.5),
  ('ONE', '2027-03-13', 0.0),
  ('TWO', '2027-03-13', 0.0),
  ('ONE', '2027-03-14', 0.0),
  ('TWO', '2027-03-14', 0.0),
  ('ONE', '2027-03-15', 8.0),
  ('TWO', '2027-03-15', 15.5),
  ('ONE', '2027-03-16', 8.0),
  ('TWO', '2027-03-16', 15.5),
  ('ONE', '2027-03-17', 8.0),
  ('TWO', '2027-03-17', 15.5),
  ('ONE', '2027-03-18', 8.0),
  ('TWO', '2027-03-18', 15.5),
  ('ONE', '2027-03-19', 7.5),
  ('TWO', '2027-03-19', 15.5),
  ('ONE', '2027-03-20', 0.0),
  ('TWO', '2027-03-20', 0.0),
  ('ONE', '2027-03-21', 0.0),
  ('TWO', '2027-03-21', 0.0),
  ('ONE', '2027-03-22', 8.0),
  ('TWO', '2027-03-22', 15.5),
  ('ONE', '2027-03-23', 8.0),
  ('TWO', '2027-03-23', 15.5),
  ('ONE', '2027-03-24', 8.0),
  ('TWO', '2027-03-24', 15.5),
  ('ONE', '2027-03-25', 8.0),
  ('TWO', '2027-03-25', 15.5),
  ('ONE', '2027-03-26', 0.0),
  ('TWO', '2027-03-26', 0.0),
  ('ONE', '2027-03-27', 0.0),
  ('TWO', '2027-03-27', 0.0),
  ('ONE', '2027-03-28', 0.0),
  ('TWO', '2027-03-28', 0.0),
  ('ONE', '2027-03-29', 8.0),
  ('TWO', '2027-03-29', 15.5),
  ('ONE', '2027-03-30', 8.0),
  ('TWO', '2027-03-30', 15.5),
  ('ONE', '2027-03-31', 8.0),
  ('TWO', '2027-03-31', 15.5),
  ('ONE', '2027-04-01', 8.0),
  ('TWO', '2027-04-01', 15.5),
  ('ONE', '2027-04-02', 7.5),
  ('TWO', '2027-04-02', 15.5),
  ('ONE', '2027-04-03', 0.0),
  ('TWO', '2027-04-03', 0.0),
  ('ONE', '2027-04-04', 0.0),
  ('TWO', '2027-04-04', 0.0),
  ('ONE', '2027-04-05', 8.0),
  ('TWO', '2027-04-05', 15.5),
  ('ONE', '2027-04-06', 8.0),
  ('TWO', '2027-04-06', 15.5),
  ('ONE', '2027-04-07', 8.0),
  ('TWO', '2027-04-07', 15.5),
  ('ONE', '2027-04-08', 8.0),
  ('TWO', '2027-04-08', 15.5),
  ('ONE', '2027-04-09', 7.5),
  ('TWO', '2027-04-09', 15.5),
  ('ONE', '2027-04-10', 0.0),
  ('TWO', '2027-04-10', 0.0),
  ('ONE', '2027-04-11', 0.0),
  ('TWO', '2027-04-11', 0.0);

-- Production cells: 10 mixed-model, 20 multi-model; extra minutes per kanban; due-date change 10 yes / 20 no.
INSERT INTO kvpcd001 (cell, dsca, ccal, ctyp, sflt, addc) VALUES
  ('ASM-1', 'Brake assembly line', 'TWO', 10, 5.0, 10),
  ('ASM-2', 'Caliper assembly & test', 'ONE', 10, 0.0, 20),
  ('MCH-1', 'CNC machining cell', 'TWO', 20, 10.0, 10);

-- Which items each cell makes, with the extra (set-up) time each schedule of the item takes.
INSERT INTO kvpcd004 (cell, seqn, item, efdt, exdt, stme, tunt) VALUES
  ('ASM-1', 1, 'BRK-100', '2027-03-01', NULL, 10.0, 20),
  ('ASM-1', 2, 'BRK-110', '2027-03-01', NULL, 10.0, 20),
  ('ASM-1', 3, 'BRK-120', '2027-03-01', NULL, 0.25, 10),
  ('ASM-2', 1, 'CAL-200', '2027-03-01', NULL, 0.1, 10),
  ('ASM-2', 2, 'CAL-210', '2027-03-01', NULL, 0.1, 10),
  ('ASM-2', 3, 'CAL-220', '2027-03-01', '2027-03-31', 5.0, 20),
  ('ASM-2', 4, 'CAL-220', '2027-04-01', NULL, 8.0, 20),
  ('MCH-1', 1, 'HSG-300', '2027-03-01', NULL, 5.0, 20),
  ('MCH-1', 2, 'HSG-310', '2027-03-01', NULL, 5.0, 20),
  ('MCH-1', 3, 'PIS-320', '2027-03-01', NULL, 3.0, 20),
  ('MCH-1', 4, 'PIS-330', '2027-03-01', NULL, 3.0, 20),
  ('MCH-1', 5, 'BRC-340', '2027-03-01', NULL, 0.0, 20);

-- Line balances: takt and cycle time per number of operators on one flow line.
-- Mixed-model cells have one set for all items (no item); the machining cell has one set per item.
INSERT INTO kvpcd005 (item, lbid, efdt, exdt, dflb, takt, cycl, tunt, nofp, cell) VALUES
  (NULL, 'A1', '2027-03-01', NULL, 20, 15.0, 30.0, 20, 1, 'ASM-1'),
  (NULL, 'A2', '2027-03-01', NULL, 10, 10.0, 20.0, 20, 2, 'ASM-1'),
  (NULL, 'A3', '2027-03-22', NULL, 20, 7.0, 15.0, 20, 3, 'ASM-1'),
  (NULL, 'C1', '2027-03-01', NULL, 20, 0.15, 0.5, 10, 1, 'ASM-2'),
  (NULL, 'C2', '2027-03-01', NULL, 10, 0.1, 0.25, 10, 2, 'ASM-2'),
  ('HSG-300', 'M1', '2027-03-01', NULL, 10, 10.0, 25.0, 20, 1, 'MCH-1'),
  ('HSG-300', 'M2', '2027-03-01', NULL, 20, 7.0, 20.0, 20, 2, 'MCH-1'),
  ('HSG-310', 'M1', '2027-03-01', NULL, 10, 11.0, 25.0, 20, 1, 'MCH-1'),
  ('HSG-310', 'M2', '2027-03-01', NULL, 20, 8.0, 20.0, 20, 2, 'MCH-1'),
  ('PIS-320', 'M1', '2027-03-01', NULL, 10, 5.0, 20.0, 20, 1, 'MCH-1'),
  ('PIS-330', 'M1', '2027-03-01', NULL, 10, 4.0, 20.0, 20, 1, 'MCH-1'),
  ('BRC-340', 'M1', '2027-03-01', NULL, 10, 3.0, 15.0, 20, 1, 'MCH-1');

-- Staffing: flow lines and operators per period, and the share of capacity for replenishment.
INSERT INTO kvpcd002 (cell, seqn, efdt, exdt, nofl, noop, perc) VALUES
  ('ASM-1', 1, '2027-03-01', '2027-03-21', 2, 4, 70.0),
  ('ASM-1', 2, '2027-03-22', NULL, 2, 6, 70.0),
  ('ASM-2', 1, '2027-03-01', '2027-03-28', 1, 2, 60.0),
  ('ASM-2', 2, '2027-03-29', NULL, 2, 3, 60.0),
  ('MCH-1', 1, '2027-03-01', '2027-04-04', 3, 3, 80.0),
  ('MCH-1', 2, '2027-04-05', NULL, 3, 5, 80.0);

-- Capacity adjustments: 20 takes the duration off the day, 10 adds it.
INSERT INTO kvpcd003 (date, adty, dutn, tunt, cell) VALUES
  ('2027-03-10', 20, 2.0, 10, 'ASM-1'),  -- planned maintenance of the press, 2 hours off
  ('2027-03-20', 10, 6.0, 10, 'ASM-1'),  -- Saturday overtime shift, 6 hours on each line
  ('2027-03-18', 20, 90.0, 20, 'ASM-2'),  -- team training, 90 minutes off
  ('2027-03-24', 20, 4.0, 10, 'MCH-1'),  -- spindle service, 4 hours off
  ('2027-04-02', 10, 120.0, 20, 'MCH-1');  -- overtime for the heavy-duty order, 2 hours extra

-- Hold reasons.
INSERT INTO kvcom001 (reco, dsca) VALUES
  ('MAT', 'Material shortage'),
  ('QLT', 'Quality hold, awaiting inspection'),
  ('TOL', 'Tooling not ready'),
  ('MNT', 'Maintenance & repair'),
  ('ENG', 'Engineering change pending'),
  ('CUS', 'Held at customer''s request'),
  ('SUP', 'Supplier delay');

-- Sales order lines.
INSERT INTO kvkan250 (sono, spno, ddat) VALUES
  ('SO-5101', 1, '2027-03-19'),
  ('SO-5101', 2, '2027-03-19'),
  ('SO-5102', 1, '2027-03-24'),
  ('SO-5103', 1, '2027-04-01'),
  ('SO-5103', 2, '2027-04-01'),
  ('SO-5104', 1, '2027-04-07');

-- Production kanbans.  Status 10 empty, 20 released, 30 in process, 40 completed;
-- policy (type) 10 replenishment, 20 one-time; hold 10 yes / 20 no; category 10 normal,
-- 20 temporary, 30 no fill (may have no cell), 40 other.  Loops L-... are replenishment cards,
-- OT-... one-time cards, most of them for a sales order line or for a parent kanban.
INSERT INTO kvkan120 (kbid, seqn, kbst, item, cwar, kbqt, stdt, endt, cell, reco, pkid, pksq, type, hold, orno, orpo, kbct) VALUES
  ('L-BRK100', 1, 40, 'BRK-100', 'FG1', 40, '2027-03-08', '2027-03-09', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK100', 2, 40, 'BRK-100', 'FG1', 40, '2027-03-11', '2027-03-12', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK100', 3, 30, 'BRK-100', 'FG1', 40, '2027-03-16', '2027-03-18', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK100', 4, 20, 'BRK-100', 'FG1', 40, '2027-03-17', '2027-03-18', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK100', 5, 20, 'BRK-100', 'FG1', 40, '2027-03-16', '2027-03-16', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),  -- late
  ('L-BRK100', 6, 10, 'BRK-100', 'FG1', 40, '2027-03-19', '2027-03-19', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK100', 7, 10, 'BRK-100', 'FG1', 40, '2027-03-23', '2027-03-23', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 20),
  ('L-BRK100', 8, 10, 'BRK-100', 'FG1', 40, '2027-03-25', '2027-03-25', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 20),
  ('L-BRK110', 1, 40, 'BRK-110', 'FG1', 30, '2027-03-09', '2027-03-10', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK110', 2, 40, 'BRK-110', 'FG1', 30, '2027-03-12', '2027-03-15', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK110', 3, 20, 'BRK-110', 'FG1', 30, '2027-03-18', '2027-03-19', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK110', 4, 20, 'BRK-110', 'FG1', 30, '2027-03-18', '2027-03-19', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK110', 5, 10, 'BRK-110', 'FG1', 30, '2027-03-22', '2027-03-22', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK110', 6, 10, 'BRK-110', 'FG1', 30, '2027-03-22', '2027-03-23', 'ASM-1', 'MAT', NULL, 0, 10, 10, NULL, 0, 10),  -- on hold
  ('L-BRK120', 1, 40, 'BRK-120', 'FG1', 20, '2027-03-10', '2027-03-11', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK120', 2, 20, 'BRK-120', 'FG1', 20, '2027-03-19', '2027-03-22', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-BRK120', 3, 10, 'BRK-120', 'FG1', 20, '2027-03-24', '2027-03-24', 'ASM-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL200', 1, 40, 'CAL-200', 'WIP', 25, '2027-03-04', '2027-03-05', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL200', 2, 40, 'CAL-200', 'WIP', 25, '2027-03-09', '2027-03-10', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL200', 3, 40, 'CAL-200', 'WIP', 25, '2027-03-15', '2027-03-16', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL200', 4, 30, 'CAL-200', 'WIP', 25, '2027-03-16', '2027-03-18', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL200', 5, 20, 'CAL-200', 'WIP', 25, '2027-03-18', '2027-03-19', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL200', 6, 10, 'CAL-200', 'WIP', 25, '2027-03-23', '2027-03-23', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL210', 1, 40, 'CAL-210', 'WIP', 25, '2027-03-05', '2027-03-08', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL210', 2, 40, 'CAL-210', 'WIP', 25, '2027-03-11', '2027-03-12', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL210', 3, 20, 'CAL-210', 'WIP', 25, '2027-03-19', '2027-03-22', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL210', 4, 20, 'CAL-210', 'WIP', 25, '2027-03-23', '2027-03-24', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL210', 5, 20, 'CAL-210', 'WIP', 25, '2027-03-18', '2027-03-19', 'ASM-2', 'QLT', NULL, 0, 10, 10, NULL, 0, 10),  -- on hold
  ('L-CAL220', 1, 40, 'CAL-220', 'FG1', 50, '2027-03-03', '2027-03-04', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL220', 2, 20, 'CAL-220', 'FG1', 50, '2027-03-24', '2027-03-25', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL220', 3, 10, 'CAL-220', 'FG1', 50, '2027-03-30', '2027-03-30', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-CAL220', 4, 10, 'CAL-220', 'FG1', 50, '2027-04-01', '2027-04-01', 'ASM-2', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG300', 1, 40, 'HSG-300', 'WIP', 30, '2027-03-08', '2027-03-09', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG300', 2, 40, 'HSG-300', 'WIP', 30, '2027-03-12', '2027-03-15', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG300', 3, 40, 'HSG-300', 'WIP', 30, '2027-03-15', '2027-03-16', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG300', 4, 20, 'HSG-300', 'WIP', 30, '2027-03-17', '2027-03-18', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG300', 5, 20, 'HSG-300', 'WIP', 30, '2027-03-18', '2027-03-19', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG300', 6, 10, 'HSG-300', 'WIP', 30, '2027-03-22', '2027-03-22', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG310', 1, 40, 'HSG-310', 'WIP', 30, '2027-03-09', '2027-03-10', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG310', 2, 20, 'HSG-310', 'WIP', 30, '2027-03-16', '2027-03-16', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),  -- late
  ('L-HSG310', 3, 20, 'HSG-310', 'WIP', 30, '2027-03-17', '2027-03-18', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG310', 4, 10, 'HSG-310', 'WIP', 30, '2027-03-23', '2027-03-23', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-HSG310', 5, 10, 'HSG-310', 'WIP', 30, '2027-03-19', '2027-03-19', 'MCH-1', 'TOL', NULL, 0, 10, 10, NULL, 0, 10),  -- on hold
  ('L-PIS320', 1, 40, 'PIS-320', 'WIP', 60, '2027-03-10', '2027-03-11', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS320', 2, 30, 'PIS-320', 'WIP', 60, '2027-03-16', '2027-03-18', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS320', 3, 20, 'PIS-320', 'WIP', 60, '2027-03-19', '2027-03-22', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS320', 4, 10, 'PIS-320', 'WIP', 60, '2027-03-24', '2027-03-24', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS330', 1, 40, 'PIS-330', 'WIP', 60, '2027-03-11', '2027-03-12', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS330', 2, 20, 'PIS-330', 'WIP', 60, '2027-03-18', '2027-03-19', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS330', 3, 10, 'PIS-330', 'WIP', 60, '2027-03-25', '2027-03-25', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 10),
  ('L-PIS330', 4, 10, 'PIS-330', 'WIP', 60, '2027-04-06', '2027-04-06', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 30),
  ('L-BRC340', 1, 40, 'BRC-340', 'WIP', 50, '2027-03-05', '2027-03-08', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 40),
  ('L-BRC340', 2, 20, 'BRC-340', 'WIP', 50, '2027-03-18', '2027-03-19', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 40),
  ('L-BRC340', 3, 10, 'BRC-340', 'WIP', 50, '2027-03-30', '2027-03-30', 'MCH-1', NULL, NULL, 0, 10, 20, NULL, 0, 40),
  ('NF-CAL220', 1, 40, 'CAL-220', 'FG1', 20, '2027-03-04', '2027-03-05', NULL, NULL, NULL, 0, 10, 20, NULL, 0, 30),
  ('NF-CAL220', 2, 40, 'CAL-220', 'FG1', 20, '2027-03-11', '2027-03-12', NULL, NULL, NULL, 0, 10, 20, NULL, 0, 30),
  ('NF-CAL220', 3, 10, 'CAL-220', 'FG1', 20, '2027-03-25', '2027-03-26', NULL, 'ENG', NULL, 0, 10, 10, NULL, 0, 30),  -- on hold
  ('OT-5101A', 1, 30, 'BRK-120', 'FG1', 40, '2027-03-16', '2027-03-18', 'ASM-1', NULL, NULL, 0, 20, 20, 'SO-5101', 1, 10),
  ('OT-5101B', 1, 40, 'CAL-200', 'WIP', 40, '2027-03-12', '2027-03-15', 'ASM-2', NULL, 'OT-5101A', 1, 20, 20, NULL, 0, 10),
  ('OT-5101C', 1, 40, 'HSG-300', 'WIP', 40, '2027-03-10', '2027-03-11', 'MCH-1', NULL, 'OT-5101B', 1, 20, 20, NULL, 0, 10),
  ('OT-5101D', 1, 40, 'BRC-340', 'WIP', 40, '2027-03-11', '2027-03-12', 'MCH-1', NULL, 'OT-5101A', 1, 20, 20, NULL, 0, 10),
  ('OT-5101E', 1, 20, 'CAL-220', 'FG1', 60, '2027-03-16', '2027-03-16', 'ASM-2', NULL, NULL, 0, 20, 20, 'SO-5101', 2, 10),  -- late
  ('OT-5102A', 1, 20, 'BRK-100', 'FG1', 80, '2027-03-22', '2027-03-23', 'ASM-1', NULL, NULL, 0, 20, 20, 'SO-5102', 1, 10),
  ('OT-5102B', 1, 20, 'CAL-200', 'WIP', 80, '2027-03-19', '2027-03-22', 'ASM-2', NULL, 'OT-5102A', 1, 20, 20, NULL, 0, 10),
  ('OT-5102C', 1, 30, 'HSG-300', 'WIP', 80, '2027-03-16', '2027-03-18', 'MCH-1', NULL, 'OT-5102B', 1, 20, 20, NULL, 0, 10),
  ('OT-5102D', 1, 40, 'PIS-320', 'WIP', 80, '2027-03-15', '2027-03-16', 'MCH-1', NULL, 'OT-5102B', 1, 20, 20, NULL, 0, 10),
  ('OT-5103A', 1, 10, 'BRK-110', 'FG1', 50, '2027-03-29', '2027-03-30', 'ASM-1', NULL, NULL, 0, 20, 20, 'SO-5103', 1, 10),
  ('OT-5103B', 1, 10, 'CAL-210', 'WIP', 50, '2027-03-25', '2027-03-25', 'ASM-2', 'MAT', 'OT-5103A', 1, 20, 10, NULL, 0, 10),  -- on hold
  ('OT-5103C', 1, 10, 'HSG-310', 'WIP', 50, '2027-03-22', '2027-03-23', 'MCH-1', 'MAT', 'OT-5103B', 1, 20, 10, NULL, 0, 10),  -- on hold
  ('OT-5103D', 1, 10, 'CAL-210', 'WIP', 30, '2027-03-30', '2027-03-31', 'ASM-2', NULL, NULL, 0, 20, 20, 'SO-5103', 2, 10),
  ('OT-5104A', 1, 10, 'BRK-120', 'FG1', 20, '2027-04-02', '2027-04-05', 'ASM-1', NULL, NULL, 0, 20, 20, 'SO-5104', 1, 10),
  ('OT-5104B', 1, 10, 'CAL-200', 'WIP', 20, '2027-03-31', '2027-03-31', 'ASM-2', NULL, 'OT-5104A', 1, 20, 20, NULL, 0, 10),
  ('OT-5104C', 1, 10, 'HSG-300', 'WIP', 20, '2027-03-30', '2027-03-30', 'MCH-1', NULL, 'OT-5104B', 1, 20, 20, NULL, 0, 10),
  ('OT-5104D', 1, 10, 'BRC-340', 'WIP', 20, '2027-04-01', '2027-04-01', 'MCH-1', NULL, 'OT-5104A', 1, 20, 20, NULL, 0, 10),
  ('OT-5099A', 1, 40, 'BRK-110', 'FG1', 30, '2027-03-04', '2027-03-05', 'ASM-1', NULL, NULL, 0, 20, 20, NULL, 0, 10),
  ('OT-ENG01', 1, 20, 'BRK-100', 'FG1', 5, '2027-03-18', '2027-03-19', 'ASM-1', NULL, NULL, 0, 20, 20, NULL, 0, 20),
  ('OT-ENG02', 1, 10, 'HSG-310', 'WIP', 10, '2027-03-22', '2027-03-22', 'MCH-1', 'ENG', NULL, 0, 20, 10, NULL, 0, 20),  -- on hold
  ('OT-ENG03', 1, 20, 'CAL-200', 'WIP', 10, '2027-03-22', '2027-03-23', 'ASM-2', NULL, NULL, 0, 20, 20, NULL, 0, 20),
  ('OT-SRV01', 1, 10, 'CAL-220', 'FG1', 40, '2027-04-07', '2027-04-07', 'ASM-2', NULL, NULL, 0, 20, 20, NULL, 0, 40),
  ('OT-SRV02', 1, 10, 'HSG-300', 'WIP', 60, '2027-04-06', '2027-04-06', 'MCH-1', NULL, NULL, 0, 20, 20, NULL, 0, 40);

-- Supplier kanbans.  Status 10 empty, 20 released to the supplier, 40 shipped, 50 available;
-- no date is NULL, no date-time is 1970-01-01 00:00:00.
INSERT INTO kvkan110 (kbid, seqn, item, cwar, kbqt, stdt, endt, bpid, kbst, reco, akdt, rcdt, rldt, pkid, pksq, type, esdt, kbct, puor, puno) VALUES
  ('S-CST430', 1, 'CST-430', 'RAW', 30, '2027-03-08', '2027-03-12', 'DUNMORE', 50, NULL, '2027-03-08', '2027-03-12 09:15:00', '2027-03-08 07:30:00', NULL, 0, 10, '2027-03-11', 10, 'PO-7710', 1),
  ('S-CST430', 2, 'CST-430', 'RAW', 30, '2027-03-12', '2027-03-18', 'DUNMORE', 40, NULL, '2027-03-12', '1970-01-01 00:00:00', '2027-03-12 07:30:00', NULL, 0, 10, '2027-03-16', 10, 'PO-7718', 1),
  ('S-CST430', 3, 'CST-430', 'RAW', 30, '2027-03-16', '2027-03-22', 'DUNMORE', 20, NULL, '2027-03-16', '1970-01-01 00:00:00', '2027-03-16 07:45:00', NULL, 0, 10, NULL, 10, 'PO-7723', 1),
  ('S-CST430', 4, 'CST-430', 'RAW', 30, '2027-03-22', '2027-03-26', 'DUNMORE', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', NULL, 0, 10, NULL, 10, NULL, 0),
  ('S-CST440', 1, 'CST-440', 'RAW', 30, '2027-03-05', '2027-03-09', 'DUNMORE', 50, NULL, '2027-03-05', '2027-03-09 10:40:00', '2027-03-05 07:30:00', NULL, 0, 10, '2027-03-08', 10, 'PO-7706', 1),
  ('S-CST440', 2, 'CST-440', 'RAW', 30, '2027-03-10', '2027-03-16', 'DUNMORE', 20, 'SUP', '2027-03-10', '1970-01-01 00:00:00', '2027-03-10 08:00:00', NULL, 0, 10, NULL, 10, 'PO-7714', 1),
  ('S-CST440', 3, 'CST-440', 'RAW', 30, '2027-03-19', '2027-03-25', 'DUNMORE', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', NULL, 0, 10, NULL, 10, NULL, 0),
  ('S-PAD400', 1, 'PAD-400', 'RAW', 100, '2027-03-09', '2027-03-12', 'PELLAM', 50, NULL, '2027-03-09', '2027-03-12 08:20:00', '2027-03-09 09:00:00', NULL, 0, 10, '2027-03-11', 10, 'PO-7712', 1),
  ('S-PAD400', 2, 'PAD-400', 'RAW', 100, '2027-03-15', '2027-03-18', 'PELLAM', 20, NULL, '2027-03-15', '1970-01-01 00:00:00', '2027-03-15 09:00:00', NULL, 0, 10, NULL, 10, 'PO-7720', 1),
  ('S-PAD400', 3, 'PAD-400', 'RAW', 100, '2027-03-22', '2027-03-25', 'PELLAM', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', NULL, 0, 10, NULL, 10, NULL, 0),
  ('S-SEA410', 1, 'SEA-410', 'RAW', 200, '2027-03-04', '2027-03-08', 'QUILLON', 50, NULL, '2027-03-04', '2027-03-08 11:00:00', '2027-03-04 10:10:00', NULL, 0, 10, '2027-03-05', 10, 'PO-7704', 1),
  ('S-SEA410', 2, 'SEA-410', 'RAW', 200, '2027-03-23', '2027-03-25', 'QUILLON', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', NULL, 0, 10, NULL, 10, NULL, 0),
  ('S-BLT420', 1, 'BLT-420', 'RAW', 150, '2027-03-10', '2027-03-12', 'HARWICK', 50, NULL, '2027-03-10', '2027-03-12 14:30:00', '2027-03-10 13:00:00', NULL, 0, 10, '2027-03-11', 10, 'PO-7713', 1),
  ('S-BLT420', 2, 'BLT-420', 'RAW', 150, '2027-03-15', '2027-03-17', 'HARWICK', 40, NULL, '2027-03-15', '1970-01-01 00:00:00', '2027-03-15 13:00:00', NULL, 0, 10, '2027-03-16', 20, 'PO-7721', 1),
  ('S-BAR450', 1, 'BAR-450', 'RAW', 40, '2027-03-01', '2027-03-05', 'BRAMFLD', 50, NULL, '2027-03-01', '2027-03-05 07:50:00', '2027-03-01 08:00:00', NULL, 0, 10, '2027-03-04', 10, 'PO-7701', 1),
  ('S-BAR450', 2, 'BAR-450', 'RAW', 40, '2027-03-17', '2027-03-23', 'BRAMFLD', 20, NULL, NULL, '1970-01-01 00:00:00', '2027-03-17 07:10:00', NULL, 0, 10, NULL, 10, 'PO-7725', 1),
  ('S-SPR460', 1, 'SPR-460', 'RAW', 500, '2027-03-02', '2027-03-04', 'HARWICK', 50, NULL, '2027-03-02', '2027-03-04 15:05:00', '2027-03-02 13:00:00', NULL, 0, 10, '2027-03-03', 10, 'PO-7702', 2),
  ('S-BLD470', 1, 'BLD-470', 'RAW', 500, '2027-03-24', '2027-03-26', 'HARWICK', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', NULL, 0, 10, NULL, 10, NULL, 0),
  ('S-BOX480', 1, 'BOX-480', 'RAW', 250, '2027-03-01', '2027-03-02', 'TOMSETT', 50, NULL, '2027-03-01', '2027-03-02 12:00:00', '2027-03-01 11:00:00', NULL, 0, 10, '2027-03-02', 30, 'PO-7703', 1),
  ('S-BOX480', 2, 'BOX-480', 'RAW', 250, '2027-03-29', '2027-03-30', 'TOMSETT', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', NULL, 0, 10, NULL, 40, NULL, 0),
  ('OT-5101S', 1, 'CST-430', 'RAW', 40, '2027-03-02', '2027-03-08', 'DUNMORE', 50, NULL, '2027-03-02', '2027-03-08 09:00:00', '2027-03-02 07:30:00', 'OT-5101C', 1, 20, '2027-03-05', 10, 'PO-7705', 1),
  ('OT-5102S', 1, 'PAD-400', 'RAW', 80, '2027-03-15', '2027-03-19', 'PELLAM', 40, NULL, '2027-03-15', '1970-01-01 00:00:00', '2027-03-15 09:00:00', 'OT-5102A', 1, 20, '2027-03-17', 10, 'PO-7720', 2),
  ('OT-5103S', 1, 'CST-440', 'RAW', 50, '2027-03-10', '2027-03-16', 'DUNMORE', 20, 'SUP', '2027-03-10', '1970-01-01 00:00:00', '2027-03-10 08:00:00', 'OT-5103C', 1, 20, NULL, 10, 'PO-7714', 2),
  ('OT-5104S', 1, 'BLT-420', 'RAW', 20, '2027-03-29', '2027-03-31', 'HARWICK', 10, NULL, NULL, '1970-01-01 00:00:00', '1970-01-01 00:00:00', 'OT-5104A', 1, 20, NULL, 10, NULL, 0);

-- Schedules: one production kanban's quantity on one cell and day.  Flow line 0 is not yet on a
-- line; pono is the place on the flow line; duration in hours (10), worked out from the line
-- balance in force for the day's staffing plus the item's set-up time on the cell.
INSERT INTO kvpcd006 (cell, pono, sdat, kbid, kbsq, dutn, tunt, flln, lbid, squa, cqua, sseq) VALUES
  ('ASM-1', 1, '2027-03-08', 'L-BRK100', 1, 7.0, 10, 1, 'A2', 40.0, 40, 1),  -- completed
  ('ASM-1', 1, '2027-03-11', 'L-BRK100', 2, 7.0, 10, 1, 'A2', 40.0, 40, 1),  -- completed
  ('ASM-1', 1, '2027-03-16', 'L-BRK100', 3, 4.5, 10, 1, 'A2', 25.0, 25, 1),  -- completed
  ('ASM-1', 1, '2027-03-17', 'L-BRK100', 3, 2.8333, 10, 1, 'A2', 15.0, 0, 2),
  ('ASM-1', 1, '2027-03-17', 'L-BRK100', 4, 7.0, 10, 2, 'A2', 40.0, 0, 1),
  ('ASM-1', 2, '2027-03-16', 'L-BRK100', 5, 7.0, 10, 2, 'A2', 40.0, 0, 1),  -- late
  ('ASM-1', 0, '2027-03-19', 'L-BRK100', 6, 7.0, 10, 0, 'A2', 40.0, 0, 1),
  ('ASM-1', 0, '2027-03-23', 'L-BRK100', 7, 4.9667, 10, 0, 'A3', 40.0, 0, 1),
  ('ASM-1', 0, '2027-03-25', 'L-BRK100', 8, 4.9667, 10, 0, 'A3', 40.0, 0, 1),
  ('ASM-1', 1, '2027-03-09', 'L-BRK110', 1, 5.3333, 10, 2, 'A2', 30.0, 30, 1),  -- completed
  ('ASM-1', 1, '2027-03-12', 'L-BRK110', 2, 5.3333, 10, 2, 'A2', 30.0, 30, 1),  -- completed
  ('ASM-1', 1, '2027-03-18', 'L-BRK110', 3, 5.3333, 10, 1, 'A2', 30.0, 0, 1),
  ('ASM-1', 1, '2027-03-18', 'L-BRK110', 4, 5.3333, 10, 2, 'A2', 30.0, 0, 1),
  ('ASM-1', 0, '2027-03-22', 'L-BRK110', 5, 3.8, 10, 0, 'A3', 30.0, 0, 1),
  ('ASM-1', 0, '2027-03-22', 'L-BRK110', 6, 3.8, 10, 0, 'A3', 30.0, 0, 1),  -- on hold
  ('ASM-1', 1, '2027-03-10', 'L-BRK120', 1, 3.75, 10, 1, 'A2', 20.0, 20, 1),  -- completed
  ('ASM-1', 1, '2027-03-19', 'L-BRK120', 2, 3.75, 10, 1, 'A2', 20.0, 0, 1),
  ('ASM-1', 0, '2027-03-24', 'L-BRK120', 3, 2.7167, 10, 0, 'A3', 20.0, 0, 1),
  ('ASM-2', 1, '2027-03-04', 'L-CAL200', 1, 2.75, 10, 1, 'C2', 25.0, 25, 1),  -- completed
  ('ASM-2', 1, '2027-03-09', 'L-CAL200', 2, 2.75, 10, 1, 'C2', 25.0, 25, 1),  -- completed
  ('ASM-2', 1, '2027-03-15', 'L-CAL200', 3, 2.75, 10, 1, 'C2', 25.0, 25, 1),  -- completed
  ('ASM-2', 1, '2027-03-16', 'L-CAL200', 4, 1.75, 10, 1, 'C2', 15.0, 15, 1),  -- completed
  ('ASM-2', 1, '2027-03-17', 'L-CAL200', 4, 1.25, 10, 1, 'C2', 10.0, 0, 2),
  ('ASM-2', 1, '2027-03-18', 'L-CAL200', 5, 2.75, 10, 1, 'C2', 25.0, 0, 1),
  ('ASM-2', 0, '2027-03-23', 'L-CAL200', 6, 2.75, 10, 0, 'C2', 25.0, 0, 1),
  ('ASM-2', 1, '2027-03-05', 'L-CAL210', 1, 2.75, 10, 1, 'C2', 25.0, 25, 1),  -- completed
  ('ASM-2', 1, '2027-03-11', 'L-CAL210', 2, 2.75, 10, 1, 'C2', 25.0, 25, 1),  -- completed
  ('ASM-2', 1, '2027-03-19', 'L-CAL210', 3, 2.75, 10, 1, 'C2', 25.0, 0, 1),
  ('ASM-2', 1, '2027-03-23', 'L-CAL210', 4, 2.75, 10, 1, 'C2', 25.0, 0, 1),
  ('ASM-2', 2, '2027-03-18', 'L-CAL210', 5, 2.75, 10, 1, 'C2', 25.0, 0, 1),  -- on hold
  ('ASM-2', 1, '2027-03-03', 'L-CAL220', 1, 5.2333, 10, 1, 'C2', 50.0, 50, 1),  -- completed
  ('ASM-2', 1, '2027-03-24', 'L-CAL220', 2, 5.2333, 10, 1, 'C2', 50.0, 0, 1),
  ('ASM-2', 0, '2027-03-30', 'L-CAL220', 3, 5.2333, 10, 0, 'C2', 50.0, 0, 1),
  ('ASM-2', 0, '2027-04-01', 'L-CAL220', 4, 5.2833, 10, 0, 'C2', 50.0, 0, 1),
  ('MCH-1', 1, '2027-03-08', 'L-HSG300', 1, 5.3333, 10, 1, 'M1', 30.0, 30, 1),  -- completed
  ('MCH-1', 1, '2027-03-12', 'L-HSG300', 2, 5.3333, 10, 1, 'M1', 30.0, 30, 1),  -- completed
  ('MCH-1', 1, '2027-03-15', 'L-HSG300', 3, 5.3333, 10, 1, 'M1', 30.0, 30, 1),  -- completed
  ('MCH-1', 1, '2027-03-17', 'L-HSG300', 4, 5.3333, 10, 1, 'M1', 30.0, 0, 1),
  ('MCH-1', 1, '2027-03-18', 'L-HSG300', 5, 5.3333, 10, 1, 'M1', 30.0, 0, 1),
  ('MCH-1', 0, '2027-03-22', 'L-HSG300', 6, 5.3333, 10, 0, 'M1', 30.0, 0, 1),
  ('MCH-1', 1, '2027-03-09', 'L-HSG310', 1, 5.8167, 10, 2, 'M1', 30.0, 30, 1),  -- completed
  ('MCH-1', 1, '2027-03-16', 'L-HSG310', 2, 5.8167, 10, 2, 'M1', 30.0, 0, 1),  -- late
  ('MCH-1', 1, '2027-03-17', 'L-HSG310', 3, 5.8167, 10, 2, 'M1', 30.0, 0, 1),
  ('MCH-1', 0, '2027-03-23', 'L-HSG310', 4, 5.8167, 10, 0, 'M1', 30.0, 0, 1),
  ('MCH-1', 0, '2027-03-19', 'L-HSG310', 5, 5.8167, 10, 0, 'M1', 30.0, 0, 1),  -- on hold
  ('MCH-1', 1, '2027-03-10', 'L-PIS320', 1, 5.3, 10, 3, 'M1', 60.0, 60, 1),  -- completed
  ('MCH-1', 1, '2027-03-16', 'L-PIS320', 2, 2.8, 10, 3, 'M1', 30.0, 30, 1),  -- completed
  ('MCH-1', 1, '2027-03-17', 'L-PIS320', 2, 2.8, 10, 3, 'M1', 30.0, 0, 2),
  ('MCH-1', 1, '2027-03-19', 'L-PIS320', 3, 5.3, 10, 3, 'M1', 60.0, 0, 1),
  ('MCH-1', 0, '2027-03-24', 'L-PIS320', 4, 5.3, 10, 0, 'M1', 60.0, 0, 1),
  ('MCH-1', 1, '2027-03-11', 'L-PIS330', 1, 4.3167, 10, 3, 'M1', 60.0, 60, 1),  -- completed
  ('MCH-1', 1, '2027-03-18', 'L-PIS330', 2, 4.3167, 10, 3, 'M1', 60.0, 0, 1),
  ('MCH-1', 0, '2027-03-25', 'L-PIS330', 3, 4.3167, 10, 0, 'M1', 60.0, 0, 1),
  ('MCH-1', 0, '2027-04-06', 'L-PIS330', 4, 4.3167, 10, 0, 'M1', 60.0, 0, 1),
  ('MCH-1', 1, '2027-03-05', 'L-BRC340', 1, 2.7, 10, 2, 'M1', 50.0, 50, 1),  -- completed
  ('MCH-1', 1, '2027-03-18', 'L-BRC340', 2, 2.7, 10, 2, 'M1', 50.0, 0, 1),
  ('MCH-1', 0, '2027-03-30', 'L-BRC340', 3, 2.7, 10, 0, 'M1', 50.0, 0, 1),
  ('ASM-1', 1, '2027-03-16', 'OT-5101A', 1, 4.4167, 10, 2, 'A2', 24.0, 24, 1),  -- completed
  ('ASM-1', 2, '2027-03-17', 'OT-5101A', 1, 3.0833, 10, 2, 'A2', 16.0, 0, 2),
  ('ASM-2', 1, '2027-03-12', 'OT-5101B', 1, 4.25, 10, 1, 'C2', 40.0, 40, 1),  -- completed
  ('MCH-1', 1, '2027-03-10', 'OT-5101C', 1, 7.0, 10, 1, 'M1', 40.0, 40, 1),  -- completed
  ('MCH-1', 1, '2027-03-11', 'OT-5101D', 1, 2.2, 10, 2, 'M1', 40.0, 40, 1),  -- completed
  ('ASM-2', 2, '2027-03-16', 'OT-5101E', 1, 6.2333, 10, 1, 'C2', 60.0, 0, 1),  -- late
  ('ASM-1', 1, '2027-03-22', 'OT-5102A', 1, 9.6333, 10, 1, 'A3', 80.0, 0, 1),
  ('ASM-2', 2, '2027-03-19', 'OT-5102B', 1, 4.25, 10, 1, 'C2', 40.0, 0, 1),
  ('ASM-2', 1, '2027-03-22', 'OT-5102B', 1, 4.25, 10, 1, 'C2', 40.0, 0, 2),
  ('MCH-1', 1, '2027-03-16', 'OT-5102C', 1, 8.6667, 10, 1, 'M1', 50.0, 50, 1),  -- completed
  ('MCH-1', 2, '2027-03-17', 'OT-5102C', 1, 5.3333, 10, 1, 'M1', 30.0, 0, 2),
  ('MCH-1', 1, '2027-03-15', 'OT-5102D', 1, 6.9667, 10, 3, 'M1', 80.0, 80, 1),  -- completed
  ('ASM-1', 0, '2027-03-29', 'OT-5103A', 1, 6.1333, 10, 0, 'A3', 50.0, 0, 1),
  ('ASM-2', 0, '2027-03-25', 'OT-5103B', 1, 5.25, 10, 0, 'C2', 50.0, 0, 1),  -- on hold
  ('MCH-1', 0, '2027-03-22', 'OT-5103C', 1, 9.4833, 10, 0, 'M1', 50.0, 0, 1),  -- on hold
  ('ASM-2', 0, '2027-03-30', 'OT-5103D', 1, 3.25, 10, 0, 'C2', 30.0, 0, 1),
  ('ASM-1', 0, '2027-04-02', 'OT-5104A', 1, 2.7167, 10, 0, 'A3', 20.0, 0, 1),
  ('ASM-2', 0, '2027-03-31', 'OT-5104B', 1, 2.25, 10, 0, 'C2', 20.0, 0, 1),
  ('MCH-1', 0, '2027-03-30', 'OT-5104C', 1, 3.6667, 10, 0, 'M1', 20.0, 0, 1),
  ('MCH-1', 0, '2027-04-01', 'OT-5104D', 1, 1.2, 10, 0, 'M1', 20.0, 0, 1),
  ('ASM-1', 1, '2027-03-04', 'OT-5099A', 1, 5.3333, 10, 1, 'A2', 30.0, 30, 1),  -- completed
  ('ASM-1', 2, '2027-03-18', 'OT-ENG01', 1, 1.1667, 10, 2, 'A2', 5.0, 0, 1),
  ('MCH-1', 0, '2027-03-22', 'OT-ENG02', 1, 2.15, 10, 0, 'M1', 10.0, 0, 1),  -- on hold
  ('ASM-2', 2, '2027-03-22', 'OT-ENG03', 1, 1.25, 10, 1, 'C2', 10.0, 0, 1),
  ('ASM-2', 0, '2027-04-07', 'OT-SRV01', 1, 4.2833, 10, 0, 'C2', 40.0, 0, 1),
  ('MCH-1', 0, '2027-04-06', 'OT-SRV02', 1, 7.3, 10, 0, 'M2', 60.0, 0, 1);

COMMIT;
