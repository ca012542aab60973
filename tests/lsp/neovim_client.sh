#!/usr/bin/env bash
# Neovim's own language client, headless, with the three lines of configuration the README
# gives, on a copy of the demo: a broken link shows its error at the line and column corvilc
# names and the error goes when the link is mended; go to definition moves the cursor to the
# !CATEGORY line; completion after "~(" lists the categories; the colour page's swatches come
# back; renaming a category changes every link in the main source and its include, and the
# result compiles to the same bytes as a copy renamed by hand.
# Usage: tests/lsp/neovim_client.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib/skip.sh"
build=$(cd "${1:-build}" && pwd)
command -v nvim >/dev/null || skip "no nvim"
nvim --headless -u NONE -c 'lua if vim.lsp.start_client == nil then os.exit(3) end' -c 'qall!' \
  </dev/null >/dev/null 2>&1 || skip "this nvim has no language client"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/demo" "$work/hand"
cp "$build"/examples/demo.hls "$build"/examples/demo_ref.hls "$work/demo/"
cp "$work"/demo/*.hls "$work/hand/"

# The error corvilc gives for the broken link, as FILE:LINE:COLUMN.
sed 's/~(VIEWER)Reading help~/~(VIEWRE)Reading help~/' "$work/demo/demo.hls" >"$work/broken.hls"
cp "$work/demo/demo_ref.hls" "$work/"
expected=$(cd "$work" && { "$build/corvilc" --check broken.hls 2>&1 || true; } | sed -n 's/^broken\.hls:\([0-9]*:[0-9]*\): error: .*/\1/p')
[ -n "$expected" ] || { echo "FAIL: corvilc found no error in the broken copy"; exit 1; }

cat >"$work/test.lua" <<LUA
local results = {}
local function fail(text) table.insert(results, "FAIL: " .. text) end
local function wait(what, condition)
  if not vim.wait(20000, condition, 20) then fail("timed out waiting for " .. what) return false end
  return true
end
local function find(pattern)
  for number, line in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    if line:find(pattern, 1, true) then return number end
  end
  fail("no line holds " .. pattern)
  return 1
end
local function errors(buffer)
  return vim.diagnostic.get(buffer, { severity = vim.diagnostic.severity.ERROR })
end

-- The README's configuration, with the server of this build.
vim.api.nvim_create_autocmd("FileType", { pattern = "corvil", callback = function(args)
  corvil_lsp = corvil_lsp or vim.lsp.start_client({ name = "corvil-lsp", cmd = { "$build/corvil-lsp" }, root_dir = vim.fn.getcwd() })
  vim.lsp.buf_attach_client(args.buf, corvil_lsp) end })

vim.cmd("edit demo.hls")
local main = vim.api.nvim_get_current_buf()
if vim.bo.filetype ~= "corvil" then fail("filetype is " .. vim.bo.filetype) end
wait("the client", function() return #vim.lsp.buf_get_clients(main) > 0 end)
local client = vim.lsp.get_client_by_id(corvil_lsp)
wait("the first check", function() return client ~= nil and client.initialized end)

-- A broken link: the error at corvilc's line and column; mended, it goes.
local row = find("~(VIEWER)Reading help~")
local line = vim.api.nvim_buf_get_lines(main, row - 1, row, false)[1]
local at = line:find("VIEWER", 1, true)
vim.api.nvim_buf_set_text(main, row - 1, at - 1, row - 1, at + 5, { "VIEWRE" })
if wait("the error", function() return #errors(main) == 1 end) then
  local error = errors(main)[1]
  local place = (error.lnum + 1) .. ":" .. (error.col + 1)
  if place ~= "$expected" then fail("error at " .. place .. ", corvilc says $expected") end
  if error.message ~= "Category VIEWRE not found" then fail("message " .. error.message) end
end
vim.api.nvim_buf_set_text(main, row - 1, at - 1, row - 1, at + 5, { "VIEWER" })
wait("the error to go", function() return #errors(main) == 0 end)

-- Go to definition from a link to the !CATEGORY line.
local target = find("!CATEGORY=Language")
row = find("~(LANGUAGE)Writing help~")
vim.api.nvim_win_set_cursor(0, { row, 4 })
vim.lsp.buf.definition()
wait("the jump", function() return vim.api.nvim_win_get_cursor(0)[1] == target end)

-- Completion after "~(" on a new line lists the categories.
vim.api.nvim_buf_set_lines(main, row, row, false, { "~(" })
local answers = vim.lsp.buf_request_sync(main, "textDocument/completion", {
  textDocument = { uri = vim.uri_from_bufnr(main) }, position = { line = row, character = 2 } }, 10000)
local labels = {}
for _, answer in pairs(answers or {}) do
  for _, item in ipairs(answer.result or {}) do table.insert(labels, item.label) end
end
local want = "Contents Viewer Language Reference Effects Commands Glossary About SPECIAL"
if table.concat(labels, " ") ~= want then fail("completion: " .. table.concat(labels, " ")) end
vim.api.nvim_buf_set_lines(main, row, row + 1, false, {})

-- The colour page's swatches: the first is the white of ~C(15,7).
vim.cmd("edit demo_ref.hls")
local ref = vim.api.nvim_get_current_buf()
wait("the include to attach", function() return #vim.lsp.buf_get_clients(ref) > 0 end)
answers = vim.lsp.buf_request_sync(ref, "textDocument/documentColor",
  { textDocument = { uri = vim.uri_from_bufnr(ref) } }, 10000)
local swatches = {}
for _, answer in pairs(answers or {}) do swatches = answer.result or {} end
local first = swatches[1]
if #swatches < 20 then fail(#swatches .. " swatches") end
if not first or first.range.start.line ~= 7 or first.color.red ~= 1 or first.color.blue ~= 1 then
  fail("first swatch " .. vim.inspect(first))
end

-- Rename the category from a link in the include: every link in both files follows.
vim.cmd("buffer " .. main)
vim.api.nvim_win_set_cursor(0, { target, 12 })
vim.lsp.buf.rename("Authoring")
wait("the rename", function()
  return vim.api.nvim_buf_get_lines(main, target - 1, target, false)[1]:find("Authoring", 1, true) ~= nil
end)
vim.cmd("silent wall")
vim.fn.writefile(results, "$work/results")
vim.cmd("qall!")
LUA

(cd "$work/demo" && timeout 120 nvim --headless -n -i NONE -u NONE --noplugin \
  --cmd "set runtimepath^=$here/../../editors/vim" -c 'filetype on' -c 'syntax on' \
  -c "luafile $work/test.lua" </dev/null >"$work/nvim.log" 2>&1) || true
[ -f "$work/results" ] || { echo "FAIL: the Lua test did not finish"; cat "$work/nvim.log"; exit 1; }
if [ -s "$work/results" ]; then cat "$work/results"; exit 1; fi

# The rename as done by hand, and both compiled: the same bytes.
sed -i 's/~(LANGUAGE)/~(Authoring)/; s/^!CATEGORY=Language /!CATEGORY=Authoring /' \
  "$work/hand/demo.hls" "$work/hand/demo_ref.hls"
grep -q 'Authoring' "$work/demo/demo_ref.hls" || { echo "FAIL: the include was not renamed"; exit 1; }
(cd "$work/demo" && "$build/corvilc" -q demo.hls) && (cd "$work/hand" && "$build/corvilc" -q demo.hls)
cmp "$work/demo/demo.hlp" "$work/hand/demo.hlp" || { echo "FAIL: the renamed sources compile differently"; diff "$work/demo/demo.hls" "$work/hand/demo.hls"; exit 1; }
diff "$work/demo/demo_ref.hls" "$work/hand/demo_ref.hls" && diff "$work/demo/demo.hls" "$work/hand/demo.hls"
echo "PASS"
