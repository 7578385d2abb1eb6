-- One GET action of the server, repeated on kept-alive connections.
-- ACTION, QUERY and TOKEN come from the environment (see run-load.sh).
local action = os.getenv("ACTION") or "CheckDeviceAccount"
local query = os.getenv("QUERY") or ""
local token = os.getenv("TOKEN") or ""

wrk.method = "GET"
wrk.path = "/php/" .. action .. (query ~= "" and ("?" .. query) or "")
wrk.headers["Authorization"] = token
wrk.headers["X-Api-Source"] = "linux"
wrk.headers["X-Api-Version"] = "1.0.0"
wrk.headers["X-Device-Id"] = "load-test-device"
wrk.headers["Cache-Control"] = "no-cache"

function done(summary, latency, requests)
  -- errors: socket errors and answers other than HTTP 2xx/3xx.
  io.write(string.format("RESULT action=%s requests=%d seconds=%.2f rps=%.0f p50_ms=%.3f p90_ms=%.3f p99_ms=%.3f max_ms=%.3f errors=%d\n",
    action, summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(90) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status + summary.errors.timeout))
end
