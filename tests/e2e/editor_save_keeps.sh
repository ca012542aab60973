#!/usr/bin/env bash
# corvil's F2 keeps what the file had: its extended attributes and ACL (getfattr, getfacl before
# and after), its mode and owner, and for a file with a second hard link its inode, so that both
# names see the new text while the .BAK is a copy of its own (stat before and after).
# Usage: editor_save_keeps.sh BUILD_DIR. Skips what the file system here refuses.
set -u
build=$(cd "${1:?build directory}" && pwd)
corvil=$build/corvil
. "$(dirname "$0")/lib/skip.sh"
[ -x "$corvil" ] || skip "corvil not built"
command -v getfattr >/dev/null && command -v setfattr >/dev/null || skip "no getfattr (attr)"
command -v getfacl >/dev/null && command -v setfacl >/dev/null || skip "no getfacl (acl)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
save() {  # file: types "x" at the start and saves with F2; the script then ends (status 3)
  CORVIL_KEYS='x<F2>' CORVIL_SCREEN=/dev/null "$corvil" "$1" >/dev/null 2>&1
  [ $? -eq 3 ] || fail "corvil $1 did not run to the end of its keys"
}

printf 'old text\r\n' >a.hls
setfattr -n user.colour -v blue a.hls 2>/dev/null || skip "no user extended attributes here"
setfacl -m u:12345:rw,g:54321:r a.hls 2>/dev/null || skip "no ACLs here"
attrs_before=$(getfattr -d -m - --absolute-names a.hls 2>/dev/null)
acl_before=$(getfacl -c a.hls 2>/dev/null)
stat_before=$(stat -c '%a %u %g %h' a.hls)
echo "before: stat $stat_before"; echo "$attrs_before"; echo "$acl_before"
save a.hls
attrs_after=$(getfattr -d -m - --absolute-names a.hls 2>/dev/null)
acl_after=$(getfacl -c a.hls 2>/dev/null)
stat_after=$(stat -c '%a %u %g %h' a.hls)
echo "after: stat $stat_after"; echo "$attrs_after"; echo "$acl_after"
[ "$(cat a.hls)" = "$(printf 'xold text\r')" ] || fail "a.hls holds $(od -An -c a.hls)"
[ "$attrs_after" = "$attrs_before" ] || fail "extended attributes changed"
[ "$acl_after" = "$acl_before" ] || fail "ACL changed"
[ "$stat_after" = "$stat_before" ] || fail "mode, owner or links changed"

# A directory whose default ACL a new file would inherit: the saved file keeps having none.
mkdir shared
setfacl -d -m u:12345:rwx shared 2>/dev/null || skip "no default ACLs here"
printf 'old text\r\n' >shared/c.hls
setfacl -b shared/c.hls
chmod 640 shared/c.hls
plain_before="$(stat -c '%a' shared/c.hls) $(getfacl -c shared/c.hls 2>/dev/null | tr '\n' ' ')"
echo "no ACL before: $plain_before"
save shared/c.hls
plain_after="$(stat -c '%a' shared/c.hls) $(getfacl -c shared/c.hls 2>/dev/null | tr '\n' ' ')"
echo "no ACL after: $plain_after"
[ "$plain_after" = "$plain_before" ] || fail "a file without an ACL got one, or its mode changed"

printf 'old text\r\n' >b.hls
ln b.hls twin.hls
link_before=$(stat -c '%i %h' b.hls)
echo "hard link before: inode and links $link_before"
save b.hls
link_after=$(stat -c '%i %h' b.hls)
echo "hard link after: inode and links $link_after, backup $(stat -c '%i %h' b.bak)"
[ "$link_after" = "$link_before" ] || fail "the file was split from its other link"
cmp -s b.hls twin.hls || fail "twin.hls does not see the new text: $(od -An -c twin.hls)"
[ "$(cat twin.hls)" = "$(printf 'xold text\r')" ] || fail "twin.hls holds $(od -An -c twin.hls)"
[ "$(cat b.bak)" = "$(printf 'old text\r')" ] || fail "b.bak holds $(od -An -c b.bak)"
[ "$(stat -c '%i %h' b.bak)" != "$link_before" ] || fail "the backup is the file itself"
[ "$(ls -A | grep -c '\.tmp$')" -eq 0 ] || fail "a temporary file stayed: $(ls -A)"
exit $failed
