-- Consistency checks of the demo plant.
--
--   sqlite3 demo.db < demo/check.sql
--
-- A consistent plant prints nothing.  Every line printed is one problem: the name of the
-- check, then the row at fault.  Plain SQL only, so the checks also run on a copy of the
-- plant in another SQL database.

-- The plant's shape: cells of both kinds (mixed-model and multi-model) and the calendars they use.
-- The demo has three cells, two of them mixed-model, on two calendars; generated plants
-- (tools/plantgen) have as many as they are made with, and pass the same checks.
SELECT 'shape: no cell of type 10', COUNT(*) FROM kvpcd001 WHERE ctyp = 10 HAVING COUNT(*) = 0;
SELECT 'shape: no cell of type 20', COUNT(*) FROM kvpcd001 WHERE ctyp = 20 HAVING COUNT(*) = 0;
SELECT 'shape: cell of another type', cell FROM kvpcd001 WHERE ctyp NOT IN (10, 20);
SELECT 'shape: calendar without cell', c.ccal FROM kvcom010 c
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.ccal = c.ccal);
SELECT 'shape: empty table kvpsm001', COUNT(*) FROM kvpsm001 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvcom011', COUNT(*) FROM kvcom011 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvpcd002', COUNT(*) FROM kvpcd002 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvpcd003', COUNT(*) FROM kvpcd003 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvpcd004', COUNT(*) FROM kvpcd004 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvpcd005', COUNT(*) FROM kvpcd005 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvpcd006', COUNT(*) FROM kvpcd006 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvcom001', COUNT(*) FROM kvcom001 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvkan110', COUNT(*) FROM kvkan110 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvkan120', COUNT(*) FROM kvkan120 HAVING COUNT(*) = 0;
SELECT 'shape: empty table kvkan250', COUNT(*) FROM kvkan250 HAVING COUNT(*) = 0;

-- Calendars
SELECT 'calendar line without calendar', l.ccal, l.date FROM kvcom011 l
 WHERE NOT EXISTS (SELECT 1 FROM kvcom010 c WHERE c.ccal = l.ccal);
SELECT 'calendar line date not YYYY-MM-DD', l.ccal, l.date FROM kvcom011 l
 WHERE l.date IS NULL OR l.date NOT LIKE '____-__-__';

-- Cells and what belongs to them
SELECT 'cell without calendar', p.cell, p.ccal FROM kvpcd001 p
 WHERE NOT EXISTS (SELECT 1 FROM kvcom010 c WHERE c.ccal = p.ccal);
SELECT 'cell assignment without cell', a.cell, a.seqn FROM kvpcd004 a
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.cell = a.cell);
SELECT 'cell assignment without item', a.cell, a.seqn, a.item FROM kvpcd004 a
 WHERE NOT EXISTS (SELECT 1 FROM kvpsm001 i WHERE i.item = a.item);
SELECT 'resources without cell', r.cell, r.seqn FROM kvpcd002 r
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.cell = r.cell);
SELECT 'resources without flow line', r.cell, r.seqn FROM kvpcd002 r WHERE r.nofl < 1;
SELECT 'resources overlapping', a.cell, a.seqn, b.seqn FROM kvpcd002 a, kvpcd002 b
 WHERE a.cell = b.cell AND a.seqn < b.seqn
   AND a.efdt <= COALESCE(b.exdt, '9999-12-31') AND b.efdt <= COALESCE(a.exdt, '9999-12-31');
SELECT 'adjustment without cell', j.cell, j.date FROM kvpcd003 j
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.cell = j.cell);
SELECT 'line balance without cell', b.cell, b.lbid FROM kvpcd005 b
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.cell = b.cell);
SELECT 'line balance of a multi-model cell without item', b.cell, b.lbid, b.item
  FROM kvpcd005 b JOIN kvpcd001 p ON p.cell = b.cell
 WHERE p.ctyp = 20 AND NOT EXISTS (SELECT 1 FROM kvpsm001 i WHERE i.item = b.item);
SELECT 'line balance of a mixed-model cell with item', b.cell, b.lbid, b.item
  FROM kvpcd005 b JOIN kvpcd001 p ON p.cell = b.cell
 WHERE p.ctyp = 10 AND b.item IS NOT NULL;
SELECT 'mixed-model cell without exactly one default line balance', p.cell
  FROM kvpcd001 p
 WHERE p.ctyp = 10
   AND (SELECT COUNT(*) FROM kvpcd005 b WHERE b.cell = p.cell AND b.dflb = 10) <> 1;
SELECT 'item on a multi-model cell without exactly one default line balance', b.cell, b.item
  FROM kvpcd005 b JOIN kvpcd001 p ON p.cell = b.cell
 WHERE p.ctyp = 20
 GROUP BY b.cell, b.item
HAVING SUM(CASE WHEN b.dflb = 10 THEN 1 ELSE 0 END) <> 1;

-- Production kanbans
SELECT 'production kanban without item', k.kbid, k.seqn, k.item FROM kvkan120 k
 WHERE NOT EXISTS (SELECT 1 FROM kvpsm001 i WHERE i.item = k.item);
SELECT 'production kanban without cell', k.kbid, k.seqn, k.cell FROM kvkan120 k
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.cell = k.cell)
   AND NOT (k.kbct = 30 AND k.cell IS NULL);
SELECT 'production kanban without its sales order line', k.kbid, k.seqn, k.orno, k.orpo FROM kvkan120 k
 WHERE k.orno IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM kvkan250 o WHERE o.sono = k.orno AND o.spno = k.orpo);
SELECT 'production kanban with a parent that is no production kanban', k.kbid, k.seqn, k.pkid, k.pksq
  FROM kvkan120 k
 WHERE k.pksq <> 0
   AND NOT EXISTS (SELECT 1 FROM kvkan120 p WHERE p.kbid = k.pkid AND p.seqn = k.pksq);
SELECT 'production kanban with an unknown reason code', k.kbid, k.seqn, k.reco FROM kvkan120 k
 WHERE k.reco IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kvcom001 r WHERE r.reco = k.reco);
SELECT 'production kanban on hold without reason code', k.kbid, k.seqn FROM kvkan120 k
 WHERE k.hold = 10 AND k.reco IS NULL;
SELECT 'production kanban with open work and no open schedule', k.kbid, k.seqn FROM kvkan120 k
 WHERE k.hold <> 10 AND k.kbst <> 40
   AND NOT EXISTS (SELECT 1 FROM kvpcd006 s WHERE s.kbid = k.kbid AND s.kbsq = k.seqn AND s.cqua = 0);
SELECT 'production kanban completed more than its quantity', k.kbid, k.seqn FROM kvkan120 k
 WHERE k.kbqt < (SELECT COALESCE(SUM(s.cqua), 0) FROM kvpcd006 s WHERE s.kbid = k.kbid AND s.kbsq = k.seqn);
SELECT 'completed production kanban with work left', k.kbid, k.seqn FROM kvkan120 k
 WHERE k.kbst = 40 AND k.cell IS NOT NULL
   AND k.kbqt <> (SELECT COALESCE(SUM(s.cqua), 0) FROM kvpcd006 s WHERE s.kbid = k.kbid AND s.kbsq = k.seqn);

-- Supplier kanbans
SELECT 'supplier kanban without item', k.kbid, k.seqn, k.item FROM kvkan110 k
 WHERE NOT EXISTS (SELECT 1 FROM kvpsm001 i WHERE i.item = k.item);
SELECT 'supplier kanban with a parent that is no production kanban', k.kbid, k.seqn, k.pkid, k.pksq
  FROM kvkan110 k
 WHERE k.pksq <> 0
   AND NOT EXISTS (SELECT 1 FROM kvkan120 p WHERE p.kbid = k.pkid AND p.seqn = k.pksq);
SELECT 'supplier kanban with an unknown reason code', k.kbid, k.seqn, k.reco FROM kvkan110 k
 WHERE k.reco IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kvcom001 r WHERE r.reco = k.reco);
SELECT 'supplier kanban date-time not YYYY-MM-DD HH:MM:SS', k.kbid, k.seqn FROM kvkan110 k
 WHERE k.rldt NOT LIKE '____-__-__ __:__:__' OR k.rcdt NOT LIKE '____-__-__ __:__:__';
SELECT 'kanban key in both kanban tables', p.kbid, p.seqn FROM kvkan120 p
 WHERE EXISTS (SELECT 1 FROM kvkan110 s WHERE s.kbid = p.kbid AND s.seqn = p.seqn);

-- Schedules
SELECT 'schedule without cell', s.cell, s.kbid, s.kbsq, s.sseq FROM kvpcd006 s
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd001 p WHERE p.cell = s.cell);
SELECT 'schedule without production kanban', s.kbid, s.kbsq, s.sseq FROM kvpcd006 s
 WHERE NOT EXISTS (SELECT 1 FROM kvkan120 k WHERE k.kbid = s.kbid AND k.seqn = s.kbsq);
SELECT 'schedule on another cell than its kanban', s.kbid, s.kbsq, s.sseq, s.cell FROM kvpcd006 s
  JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq
 WHERE k.cell IS NULL OR k.cell <> s.cell;
SELECT 'schedule without its line balance', s.kbid, s.kbsq, s.sseq, s.cell, s.lbid FROM kvpcd006 s
  JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd005 b JOIN kvpcd001 p ON p.cell = b.cell
                    WHERE b.cell = s.cell AND b.lbid = s.lbid AND (p.ctyp = 10 OR b.item = k.item));
SELECT 'schedule without cell assignment of its item', s.kbid, s.kbsq, s.sseq, s.cell FROM kvpcd006 s
  JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd004 a
                    WHERE a.cell = s.cell AND a.item = k.item
                      AND a.efdt <= s.sdat AND s.sdat <= COALESCE(a.exdt, '9999-12-31'));
SELECT 'schedule on a flow line the staffing lacks', s.kbid, s.kbsq, s.sseq, s.sdat, s.flln FROM kvpcd006 s
 WHERE NOT EXISTS (SELECT 1 FROM kvpcd002 r
                    WHERE r.cell = s.cell AND r.efdt <= s.sdat AND s.sdat <= COALESCE(r.exdt, '9999-12-31')
                      AND s.flln <= r.nofl);
SELECT 'schedule on a day without work', s.kbid, s.kbsq, s.sseq, s.sdat FROM kvpcd006 s
  JOIN kvpcd001 p ON p.cell = s.cell
 WHERE NOT EXISTS (SELECT 1 FROM kvcom011 l WHERE l.ccal = p.ccal AND l.date = s.sdat AND l.whrs > 0)
   AND NOT EXISTS (SELECT 1 FROM kvpcd003 j WHERE j.cell = s.cell AND j.date = s.sdat AND j.adty <> 20);
SELECT 'schedule completed more than scheduled', s.kbid, s.kbsq, s.sseq FROM kvpcd006 s WHERE s.cqua > s.squa;
