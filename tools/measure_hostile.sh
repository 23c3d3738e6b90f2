#!/bin/sh
# Load time (or frame time) and peak memory of each hostile file of
# bench/bench_hostile.cpp, one process per file.
# Usage: tools/measure_hostile.sh [build dir, default build]
build=${1:-build}
for b in BM_AtlasOf64MissingPages BM_AtlasOf64MissingPagesFrame BM_JpegOf10000Scans BM_JpegAtItsBounds \
         BM_ParticlesOf4096PointsFrame BM_ParticlesOf1PointFrame \
         BM_SkeletonOfChainedBones/200000 BM_SkeletonOfChainedBones/9999 \
         BM_SkeletonOfMissingRegions/330000 BM_SkeletonOfMissingRegions/95000 BM_SkeletonAtItsBoundsFrame; do
  out=$(/usr/bin/time -f "peak %M KB, wall %e s" "$build/bench/bench_hostile" --benchmark_filter="^$b(/|$)" 2>&1)
  echo "$out" | grep -E "^$b|peak|bad_alloc|terminate"
done
