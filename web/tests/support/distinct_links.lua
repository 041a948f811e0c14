-- wrk requests of the map page as a shared-link site gets them: every request a new link
-- (a random position, map type and page form). With the arguments "fixed PATH" every
-- request asks for PATH instead. done() prints one JSON line: the answers by status, the
-- socket errors and the median and 99th percentile latency.
local threads = {}
local types = {"n", "s", "h", "p"}

function setup(thread)
  table.insert(threads, thread)
  thread:set("seed", #threads)
end

function init(args)
  math.randomseed(os.time() * 1000 + seed)
  fixed = args[1] == "fixed" and args[2] or nil
  statuses = {}
end

function request()
  if fixed then
    return wrk.format("GET", fixed)
  end
  local lite = math.random(4) == 1 and "&s=1" or ""
  return wrk.format("GET", string.format("/soft/gondrel/map.php?lat=%.6f&lon=%.6f&t=%s%s",
    math.random() * 170 - 85, math.random() * 360 - 180, types[math.random(4)], lite))
end

function response(status, headers, body)
  statuses[status] = (statuses[status] or 0) + 1
end

function done(summary, latency, requests)
  local total = {}
  for _, thread in ipairs(threads) do
    for status, count in pairs(thread:get("statuses")) do
      total[status] = (total[status] or 0) + count
    end
  end
  local answers = {}
  for status, count in pairs(total) do
    table.insert(answers, string.format('"%d": %d', status, count))
  end
  local e = summary.errors
  io.write(string.format('{"answers": {%s}, "errors": {"connect": %d, "read": %d, "write": %d, '
    .. '"timeout": %d}, "seconds": %.3f, "p50_ms": %.3f, "p99_ms": %.3f}\n',
    table.concat(answers, ", "), e.connect, e.read, e.write, e.timeout, summary.duration / 1e6,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000))
end
