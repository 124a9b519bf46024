-- wrk script for a bounded load test of the process-list page.
--
--   wrk -t THREADS -c CONNS -d LIMIT -s count.lua URL -- TOTAL THREADS MARKDIR MINLIST
--
-- Each thread stops after its share of TOTAL responses (TOTAL / THREADS), so the run is a fixed
-- number of requests rather than a fixed time; LIMIT only bounds a stuck run. A stopped thread
-- still finishes its current event-loop turn, so a few responses more than TOTAL may arrive;
-- they are checked like the others. wrk itself waits out LIMIT even when every thread has
-- stopped, so each thread leaves a mark in the empty directory MARKDIR when it is done, and the
-- last one sends wrk SIGINT, on which wrk ends the run and reports; its duration then ends with
-- the last response.
--
-- Every response must have status 200 and a complete page, ending with "</body></html>". The
-- caller keeps MINLIST suite processes running throughout, so every page must also hand its list
-- to the parent frame and carry no scan error; pages listing more than MINLIST processes are
-- counted (they show that the page met the processes that come and go). done() prints the
-- figures and one verdict line, "load: PASS" or "load: FAIL ...", which the caller checks (wrk's
-- own exit status does not reflect failed responses).

local threads = {}

function setup(thread)
  table.insert(threads, thread)
  thread:set("id", #threads)
end

-- Per-thread counters: globals, so that done() can read them with thread:get().
share, responses, bad_status, bad_body, no_list, more_listed = 0, 0, 0, 0, 0, 0
sample = nil

function init(args)
  local total = tonumber(args[1]) or 1000
  nthreads = tonumber(args[2]) or 1
  markdir = args[3]
  minlist = tonumber(args[4]) or 0
  share = math.floor(total / nthreads)
end

local function mark_done()
  if not markdir then return end
  local f = io.open(markdir .. "/done." .. id, "w")
  if f then f:close() end
  for i = 1, nthreads do
    f = io.open(markdir .. "/done." .. i, "r")
    if not f then return end
    f:close()
  end
  -- The shell that io.popen starts is a child of wrk. (Not os.execute: system() ignores SIGINT
  -- in the caller while the shell runs.)
  local p = io.popen("kill -INT $PPID")
  if p then p:close() end
end

local tail = "</body></html>"
local handover = '\n window.parent.SetPListSelectElem(document.all("procselect"))\n'

function response(status, headers, body)
  responses = responses + 1
  if status ~= 200 then
    bad_status = bad_status + 1
    sample = sample or ("status " .. status)
  elseif body == nil or body:sub(-#tail) ~= tail then
    bad_body = bad_body + 1
    sample = sample or ("body ends with: " .. string.format("%q", (body or ""):sub(-60)))
  elseif minlist > 0 then
    local _, options = body:gsub("\n<option value=", "")
    if not body:find(handover, 1, true) or body:find("Error", 1, true) or options < minlist then
      no_list = no_list + 1
      sample = sample or ("page without the full list: " .. string.format("%q", body:sub(-300)))
    elseif options > minlist then
      more_listed = more_listed + 1
    end
  end
  if responses == share then
    wrk.thread:stop()
    mark_done()
  end
end

function done(summary, latency, requests)
  local n, st, bd, nl, more, smp, expected, short = 0, 0, 0, 0, 0, nil, 0, 0
  for _, t in ipairs(threads) do
    expected = expected + (t:get("share") or 0)
    if (t:get("responses") or 0) < (t:get("share") or 1) then short = short + 1 end
    nl = nl + (t:get("no_list") or 0)
    more = more + (t:get("more_listed") or 0)
    n = n + (t:get("responses") or 0)
    st = st + (t:get("bad_status") or 0)
    bd = bd + (t:get("bad_body") or 0)
    smp = smp or t:get("sample")
  end
  local e = summary.errors
  local errors = e.connect + e.read + e.write + e.status + e.timeout
  local secs = summary.duration / 1e6
  io.write(string.format("load: %d responses in %.2f s: %.1f requests/s\n", n, secs, n / secs))
  io.write(string.format("load: latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f  mean %.2f\n",
    latency:percentile(50) / 1000, latency:percentile(90) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000, latency.mean / 1000))
  io.write(string.format("load: errors: connect %d, read %d, write %d, status %d, timeout %d;"
    .. " bad status %d, incomplete page %d, page without the full list %d\n",
    e.connect, e.read, e.write, e.status, e.timeout, st, bd, nl))
  io.write(string.format("load: %d pages listed stand-ins that came and went\n", more))
  if short == 0 and summary.requests == n and errors == 0 and st == 0 and bd == 0 and nl == 0 then
    io.write("load: PASS\n")
  else
    io.write(string.format("load: FAIL (%d responses for %d requested, wrk counted %d%s)\n",
      n, expected, summary.requests, smp and ("; first fault: " .. smp) or ""))
  end
end
