#!/bin/sh
# Builds the image list fuzz target with clang's libFuzzer and the address and undefined-behaviour
# sanitizers, and runs it for a bounded time.
#   fuzz/run.sh [seconds]        (default 60)
# Fails when the build fails or the target finds a crash (the input is kept in fuzz/build/).
# Found inputs go to fuzz/build/corpus; the committed seeds in fuzz/corpus/image_list are only read.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
build="$here/build"
cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -I$root/include"
sources="$root/src/controls/list/image_stream.cpp"

mkdir -p "$build/corpus"
# shellcheck disable=SC2086
$cxx $flags -fsanitize=fuzzer "$here/image_list_fuzz.cpp" $sources -o "$build/image_list_fuzz"
# shellcheck disable=SC2086
$cxx $flags "$here/make_image_list_corpus.cpp" $sources -o "$build/make_image_list_corpus"

# The seeds are what the writer makes today; rewrite them with "fuzz/run.sh --seeds".
if [ "$seconds" = "--seeds" ]; then
  rm -f "$here/corpus/image_list/"*
  "$build/make_image_list_corpus" "$here/corpus/image_list"
  exit 0
fi

UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
"$build/image_list_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/" -print_final_stats=1 "$build/corpus" "$here/corpus/image_list"
