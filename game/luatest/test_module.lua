-- The built-in test module of `brackenly test`: describe/it blocks, the
-- usual assert forms and frame-aware waits. Each test runs in its own
-- coroutine, resumed once per frame by the host; a wait yields to the frame
-- loop. Loaded by the host with one argument, its table of hooks:
--   host.report(result)   a finished test (file, name, status, message, where, frames)
--   host.begin_test()     before a test: the host notes what it will reset
--   host.end_test()       after it: open forms closed, looper beats restored
local host = ...

local MODULE_SOURCE = debug.getinfo(1, "S").source
local DEFAULT_BUDGET = 600   -- frames per test, waits included
local DEFAULT_WAIT = 300     -- frames wait_until waits by default

local tests = {}      -- in the order they were declared
local suites = {}     -- the describe blocks open while a file loads
local loadingFile = nil
local nextTest = 1
local current = nil   -- the running test: { test, co, phase, frames, waitKind, waitWhere, result }
local frameBudget = DEFAULT_BUDGET

-- Where the test code called us: the first frame outside this module.
local function CallerWhere(thread)
  local level = 1
  while true do
    local info
    if thread then info = debug.getinfo(thread, level, "Sl") else info = debug.getinfo(level, "Sl") end
    if not info then return nil end
    if info.source ~= MODULE_SOURCE and info.what ~= "C" then
      local source = info.source:sub(1, 1) == "@" and info.source:sub(2) or info.short_src
      return source .. ":" .. tostring(info.currentline)
    end
    level = level + 1
  end
end

-- Assertion failures travel as tables, so the runner tells them from errors.
local Failure = {}
Failure.__index = Failure
Failure.__tostring = function(f) return (f.where and (f.where .. ": ") or "") .. f.message end

local function Fail(message, where)
  error(setmetatable({ message = message, where = where or CallerWhere() }, Failure), 0)
end

local function Show(value, depth)
  depth = depth or 0
  local kind = type(value)
  if kind == "string" then return string.format("%q", value) end
  if kind ~= "table" or depth > 2 then return tostring(value) end
  local parts, count = {}, 0
  for k, v in pairs(value) do
    count = count + 1
    if count > 8 then parts[#parts + 1] = "..." break end
    parts[#parts + 1] = "[" .. Show(k, depth + 1) .. "] = " .. Show(v, depth + 1)
  end
  return "{ " .. table.concat(parts, ", ") .. " }"
end

local function Same(a, b, seen)
  if a == b then return true end
  if type(a) ~= "table" or type(b) ~= "table" then return false end
  seen = seen or {}
  if seen[a] == b then return true end
  seen[a] = b
  for k, v in pairs(a) do
    if not Same(v, b[k], seen) then return false end
  end
  for k in pairs(b) do
    if a[k] == nil then return false end
  end
  return true
end

local function Message(custom, default)
  if custom ~= nil then return tostring(custom) .. " (" .. default .. ")" end
  return default
end

-- assert(v, message) as usual, and the named forms.
local assert = setmetatable({}, {
  __call = function(_, value, message, ...)
    if not value then Fail(message ~= nil and tostring(message) or "assertion failed!") end
    return value, message, ...
  end,
})

local checks = {
  same = function(expected, actual, message)
    if not Same(expected, actual) then
      Fail(Message(message, "expected the same as " .. Show(expected) .. ", got " .. Show(actual)))
    end
  end,
  equal = function(expected, actual, message)
    if expected ~= actual then Fail(Message(message, "expected " .. Show(expected) .. ", got " .. Show(actual))) end
  end,
  near = function(expected, actual, tolerance, message)
    if type(actual) ~= "number" or math.abs(expected - actual) > tolerance then
      Fail(Message(message, string.format("expected %s within %s, got %s", Show(expected), Show(tolerance), Show(actual))))
    end
  end,
}

local function Negate(name, check)
  return function(...)
    local ok = pcall(check, ...)
    if ok then Fail("expected not " .. name .. ": " .. Show((...)) .. " and " .. Show(select(2, ...))) end
  end
end

assert.are = { same = checks.same, equal = checks.equal, equals = checks.equal, near = checks.near }
assert.are_not = { same = Negate("the same", checks.same), equal = Negate("equal", checks.equal),
                   equals = Negate("equal", checks.equal) }
assert.same, assert.equal, assert.equals, assert.near = checks.same, checks.equal, checks.equal, checks.near
assert.are_same, assert.are_equal = checks.same, checks.equal
assert.is_true = function(v, m) if v ~= true then Fail(Message(m, "expected true, got " .. Show(v))) end end
assert.is_false = function(v, m) if v ~= false then Fail(Message(m, "expected false, got " .. Show(v))) end end
assert.is_nil = function(v, m) if v ~= nil then Fail(Message(m, "expected nil, got " .. Show(v))) end end
assert.is_not_nil = function(v, m) if v == nil then Fail(Message(m, "expected a value, got nil")) end end
assert.truthy = function(v, m) if not v then Fail(Message(m, "expected a truthy value, got " .. Show(v))) end end
assert.falsy = function(v, m) if v then Fail(Message(m, "expected a falsy value, got " .. Show(v))) end end
assert.is_truthy, assert.is_falsy = assert.truthy, assert.falsy
for _, kind in ipairs({ "number", "string", "table", "function", "boolean", "userdata" }) do
  assert["is_" .. kind] = function(v, m)
    if type(v) ~= kind then Fail(Message(m, "expected a " .. kind .. ", got " .. type(v))) end
  end
end
assert.is = { ["true"] = assert.is_true, ["false"] = assert.is_false, ["nil"] = assert.is_nil,
              truthy = assert.truthy, falsy = assert.falsy }
assert.is_not = { ["nil"] = assert.is_not_nil }
assert.fail = function(message) Fail(message ~= nil and tostring(message) or "failed") end

-- has_error(fn [, expected]): fn must raise; with `expected` its message must
-- equal it, or contain it when the message carries a location prefix.
assert.has_error = function(fn, expected, message)
  local ok, err = pcall(fn)
  if ok then Fail(Message(message, "expected an error, but the function returned")) end
  if expected ~= nil then
    local text = type(err) == "string" and err or tostring(err)
    local bare = type(err) == "string" and err:gsub("^[^\n]-:%d+: ", "", 1) or text
    if text ~= expected and bare ~= expected and (type(expected) ~= "string" or not text:find(expected, 1, true)) then
      Fail(Message(message, "expected the error " .. Show(expected) .. ", got " .. Show(err)))
    end
  end
  return err
end
assert.error, assert.has_errors = assert.has_error, assert.has_error
assert.has_no_error = function(fn, message)
  local ok, err = pcall(fn)
  if not ok then Fail(Message(message, "expected no error, got " .. tostring(err))) end
end
assert.has_no_errors, assert.no_error = assert.has_no_error, assert.has_no_error

-- Waits: only inside a test (or before_each/after_each).
local function RequireTest(name)
  if not current or coroutine.running() ~= current.co then
    error(name .. " can only be called inside a test", 3)
  end
end

local function wait_frames(n)
  RequireTest("wait_frames")
  n = n or 1
  if math.type(n) ~= "integer" or n < 0 then error("wait_frames: the frame count must be a whole number of 0 or more", 2) end
  local where = CallerWhere()
  for _ = 1, n do coroutine.yield("wait_frames", where) end
end

-- wait_until(fn [, max_frames]): calls fn at once and then once a frame
-- until it returns a true value (which is returned); an error inside fn,
-- or max_frames frames without success, fails the test at the wait.
local function wait_until(fn, maxFrames)
  RequireTest("wait_until")
  if type(fn) ~= "function" then error("wait_until: a condition function is required", 2) end
  maxFrames = maxFrames or DEFAULT_WAIT
  local where = CallerWhere()
  for frame = 0, maxFrames do
    local ok, value = pcall(fn)
    if not ok then
      local inner = type(value) == "table" and tostring(value) or tostring(value)
      error(setmetatable({ message = "error inside wait_until: " .. inner, where = where, isError = true }, Failure), 0)
    end
    if value then return value end
    if frame < maxFrames then coroutine.yield("wait_until", where) end
  end
  Fail(string.format("wait_until: the condition was not met within %d frames", maxFrames), where)
end

local function FullName(name)
  local parts = {}
  for _, suite in ipairs(suites) do
    if suite.name then parts[#parts + 1] = suite.name end
  end
  parts[#parts + 1] = name
  return table.concat(parts, " > ")
end

local function Collect(field)
  local list = {}
  for _, suite in ipairs(suites) do
    for _, fn in ipairs(suite[field]) do list[#list + 1] = fn end
  end
  return list
end

local function describe(name, fn)
  if not loadingFile then error("describe can only be called while a test file loads", 2) end
  suites[#suites + 1] = { name = tostring(name), before = {}, after = {} }
  local ok, err = pcall(fn)
  table.remove(suites)
  if not ok then error(err, 0) end
end

-- it(name, fn [, frames]): `frames` is the test's frame budget.
local function it(name, fn, budget)
  if not loadingFile then error("it can only be called while a test file loads", 2) end
  if type(fn) ~= "function" then error("it: the test '" .. tostring(name) .. "' needs a function", 2) end
  if type(budget) == "table" then budget = budget.frames end
  local afters = Collect("after")
  local reversed = {}
  for i = #afters, 1, -1 do reversed[#reversed + 1] = afters[i] end
  tests[#tests + 1] = { file = loadingFile, name = FullName(tostring(name)), fn = fn, where = CallerWhere(),
                        before = Collect("before"), after = reversed, budget = budget }
end

local function before_each(fn)
  if not loadingFile then error("before_each can only be called while a test file loads", 2) end
  local suite = suites[#suites]
  suite.before[#suite.before + 1] = fn
end
local function after_each(fn)
  if not loadingFile then error("after_each can only be called while a test file loads", 2) end
  local suite = suites[#suites]
  suite.after[#suite.after + 1] = fn
end

local M = {}

-- The environment of a test file: the test API over the globals.
function M.environment()
  return setmetatable({
    describe = describe, context = describe, it = it, test = it,
    before_each = before_each, after_each = after_each,
    assert = assert, wait_frames = wait_frames, wait_until = wait_until,
  }, { __index = _G, __newindex = _G })
end

-- Loads one test file and declares its tests; false and the message when
-- the file does not load or raises while declaring.
function M.load(assetName, source)
  local chunk, err = load(source, "@" .. assetName, "t", M.environment())
  if not chunk then return false, err end
  loadingFile = assetName
  -- the file level is a suite without a name: its before_each/after_each hold for every test
  suites = { { name = nil, before = {}, after = {} } }
  local ok, runErr = xpcall(chunk, function(e) return type(e) == "string" and debug.traceback(e, 2) or e end)
  loadingFile = nil
  suites = {}
  if not ok then return false, tostring(runErr) end
  return true
end

function M.count() return #tests end
function M.set_budget(frames) frameBudget = frames end

local function Finish(status, message, where)
  local t = current.test
  host.end_test()
  host.report({ file = t.file, name = t.name, status = status, message = message or "", where = where or t.where,
                frames = current.frames })
  current = nil
end

local function Outcome(err, thread)
  if getmetatable(err) == Failure then
    return err.isError and "error" or "failed", err.message, err.where
  end
  local text = tostring(err)
  local where = CallerWhere(thread)
  local location = text:match("^([^\n]-:%d+): ")
  if location and location:sub(1, 1) ~= "[" then where = location end
  return "error", text, where
end

local function StartPhase(fns, body)
  return coroutine.create(function()
    for _, fn in ipairs(fns) do fn() end
    if body then body() end
  end)
end

-- One frame of the test run: starts the next test or resumes the running
-- one. Returns true once every test has finished.
function M.step()
  if not current then
    if nextTest > #tests then return true end
    local t = tests[nextTest]
    nextTest = nextTest + 1
    host.begin_test()
    current = { test = t, frames = 0, phase = "test", co = StartPhase(t.before, t.fn) }
  else
    current.frames = current.frames + 1
    local budget = current.test.budget or frameBudget
    if current.frames > budget then
      coroutine.close(current.co)
      local message = string.format("timed out after %d frames", budget)
      if current.waitKind then message = message .. " (in " .. current.waitKind .. " at " .. tostring(current.waitWhere) .. ")" end
      Finish("timeout", message, current.waitWhere)
      return false
    end
  end
  local co = current.co
  local ok, kind, where = coroutine.resume(co)
  if not ok then
    local status, message, at = Outcome(kind, co)
    if current.phase == "test" and #current.test.after > 0 then
      current.result = { status, message, at }
      current.phase, current.co = "after", StartPhase(current.test.after)
      return false
    end
    if current.result then status, message, at = table.unpack(current.result) end
    coroutine.close(co)
    Finish(status, message, at)
  elseif coroutine.status(co) == "dead" then
    if current.phase == "test" and #current.test.after > 0 then
      current.phase, current.co = "after", StartPhase(current.test.after)
      return false
    end
    if current.result then Finish(table.unpack(current.result)) else Finish("passed") end
  else
    current.waitKind, current.waitWhere = kind, where
  end
  return false
end

-- Ends the run early: the test running now and those not started are errors.
function M.abort(reason)
  if current then
    coroutine.close(current.co)
    Finish("error", reason)
  end
  while nextTest <= #tests do
    local t = tests[nextTest]
    nextTest = nextTest + 1
    host.report({ file = t.file, name = t.name, status = "error", message = reason, where = t.where, frames = 0 })
  end
end

return M
