#!/usr/bin/env bash
# zenitrax-cli decompress end to end on the real station files: the plain
# names, --out, byte-identical output, and what a damaged or wrong input
# gives (its usage errors are rows of usage_test.sh). The decoding itself is
# checked line by line in the core's tests.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1
samples=$2
[ -f "$samples/pdel0010.21d" ] || skip "station samples folder $samples is absent"
cd "$work" || fail "no work folder"

cp "$samples/ACOR00ESP_R_20213550000_01D_30S_MO.crx" "$samples/pdel0010.21d" .
"$cli" decompress ACOR00ESP_R_20213550000_01D_30S_MO.crx pdel0010.21d >out.txt 2>err.txt
check $? "two Compact RINEX files: exit 0 ($(cat err.txt))"
cmp -s ACOR00ESP_R_20213550000_01D_30S_MO.rnx "$samples/ACOR00ESP_R_20213550000_01D_30S_MO.rnx" &&
  cmp -s pdel0010.21o "$samples/pdel0010.21o" && [ ! -s out.txt ] && [ ! -s err.txt ]
check $? "NAME.crx -> NAME.rnx and .21d -> .21o beside them, each its plain twin byte for byte"

mkdir plain
gzip -c "$samples/delf0010.21d" >DELF0010.21D.gz
"$cli" decompress DELF0010.21D.gz "$samples/NYA100NOR_S_20241270000_01D_GN.rnx.gz" \
  "$samples/AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz" --out plain/ 2>err.txt
check $? "gzipped files into --out: exit 0 ($(cat err.txt))"
cmp -s plain/DELF0010.21O "$samples/delf0010.21o"
check $? "a gzipped .21D comes out as its plain .21O"
gzip -dc "$samples/NYA100NOR_S_20241270000_01D_GN.rnx.gz" | cmp -s - plain/NYA100NOR_S_20241270000_01D_GN.rnx
check $? "NAME.rnx.gz -> NAME.rnx, as gzip inflates it"
[ "$(grep -c '^> ' plain/AJAC00FRA_R_20242090000_01D_30S_MO.rnx)" = 2880 ] &&
  head -n 1 plain/AJAC00FRA_R_20242090000_01D_30S_MO.rnx | grep -q 'RINEX VERSION / TYPE$'
check $? "NAME.crx.gz -> NAME.rnx: a whole day of 2880 epochs"
[ "$(find plain -type f | wc -l)" = 3 ]
check $? "nothing else left in --out (no temporary files)"

# A garbled record: the lines before it are written, the rest is not, and the
# message names the file, the line and says the output is cut short.
sed '200s/^/x/' "$samples/pdel0010.21d" >damaged.21d
"$cli" decompress damaged.21d 2>err.txt
status=$?
[ "$status" = 1 ] && grep -q 'damaged.21d": line 200: ' err.txt && grep -q 'damaged.21o" is cut short' err.txt
check $? "a damaged line: exit 1 and told by line (status $status: $(cat err.txt))"
[ -s damaged.21o ] && cmp -s damaged.21o <(head -c "$(stat -c %s damaged.21o)" "$samples/pdel0010.21o") &&
  [ "$(tail -c 1 damaged.21o | od -An -c | tr -d ' ')" = '\n' ]
check $? "what came before the damaged line is written, in whole lines"

# A gzip file cut in half: told by byte, what was inflated before is kept.
size=$(stat -c %s "$samples/NYA100NOR_S_20241270000_01D_30S_MO.crx.gz")
head -c $((size / 2)) "$samples/NYA100NOR_S_20241270000_01D_30S_MO.crx.gz" >cut.crx.gz
"$cli" decompress cut.crx.gz 2>err.txt
status=$?
[ "$status" = 1 ] && grep -q "cut.crx.gz\": byte $((size / 2)): the gzip data ends" err.txt &&
  grep -q 'is cut short there' err.txt && [ "$(grep -c '^> ' cut.rnx)" -gt 1000 ]
check $? "a cut gzip file: exit 1, told by byte, half a day kept (status $status: $(cat err.txt))"

# One bad input among good ones: the good ones are written, the status is 1.
cp "$samples/pdel0010.21o" plain.21o
rm -f pdel0010.21o
"$cli" decompress plain.21o missing.crx pdel0010.21d 2>err.txt
status=$?
[ "$status" = 1 ] && grep -q 'plain.21o" is neither gzip nor Compact RINEX' err.txt &&
  grep -q 'cannot read "missing.crx"' err.txt && cmp -s pdel0010.21o "$samples/pdel0010.21o" &&
  cmp -s plain.21o "$samples/pdel0010.21o"
check $? "a plain file and a missing one are refused, the good one still written (status $status)"

# The output would replace the input itself (a link to it under the plain name).
mkdir linked
cp "$samples/pdel0010.21d" linked/site0010.21d
ln -s site0010.21d linked/site0010.21o
"$cli" decompress linked/site0010.21d 2>err.txt
status=$?
[ "$status" = 1 ] && grep -q 'is also an input' err.txt && cmp -s linked/site0010.21d "$samples/pdel0010.21d"
check $? "an output that is the input is refused and the input left as it was (status $status)"

"$cli" decompress pdel0010.21d --out nowhere 2>err.txt
status=$?
[ "$status" = 1 ] && grep -q -- '--out "nowhere" is no folder' err.txt && [ ! -e nowhere ]
check $? "--out must be an existing folder (status $status)"

finish
