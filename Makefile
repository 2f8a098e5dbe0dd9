# Set-up, build, run and test. Every dependency comes from Debian's packages.

# One line per need, so that each feature names what it brings in. "make run"
# installs only what building and running the programs need; the tests, the
# benchmarks and the package bring in theirs when they are asked for.
RUN_PACKAGES := cmake ninja-build g++ make
# The desktop window: Qt, its platform plugins and the font it is drawn with.
RUN_PACKAGES += qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation2
# Site products' PNG pictures; the survey file.
RUN_PACKAGES += libpng-dev libsqlite3-dev
# Station files compressed with gzip.
RUN_PACKAGES += zlib1g-dev

# The tests: GoogleTest, the formatter, picture comparison.
TEST_PACKAGES := libgtest-dev clang-format imagemagick
# The window's tests under a real X server.
TEST_PACKAGES += libqt6test6 xvfb xauth xdotool x11-utils
# Coverage-guided fuzzing of the core: clang and its libFuzzer runtime.
TEST_PACKAGES += clang libclang-rt-14-dev
# The report's HTML check, and a real browser to render it.
TEST_PACKAGES += libxml2-dev chromium
# SQLite's shell, to look into survey files (people who query them want it too).
TEST_PACKAGES += sqlite3
# Network sources: the real gpsd and its capture client.
TEST_PACKAGES += gpsd gpsd-clients
# The checks of the menu entry, manual pages, completion and icon.
TEST_PACKAGES += desktop-file-utils groff man-db bash-completion libxml2-utils
# The package installed into a fresh minimal Debian root for its test.
TEST_PACKAGES += debootstrap
# Static analysis: every shell script, and the C++ sources (clang-tidy).
TEST_PACKAGES += shellcheck clang-tidy
# Station files: RTKLIB's tools, the reference the orbit tests compare satellite positions and look angles with.
TEST_PACKAGES += rtklib
# Building the Debian package (its dependencies are read by dpkg-shlibdeps).
PACKAGE_PACKAGES := dpkg-dev file
TEST_PACKAGES += $(PACKAGE_PACKAGES)
BENCH_PACKAGES := libbenchmark-dev rtklib

BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
TSAN_BUILD := build-tsan
# Warnings fail the build, here and in CI; WERROR=OFF for a newer compiler's new warnings.
WERROR ?= ON
# Seconds per target: FUZZ_SECONDS for "make fuzz", FUZZ_TEST_SECONDS for the brief runs of "make test".
FUZZ_SECONDS ?= 600
FUZZ_TEST_SECONDS ?= 10
FUZZ_TARGETS := nmea_stream signal_stream resume_file bmp_reader site_products observation navigation hatanaka
CLI := $(BUILD)/src/cli/zenitrax-cli
APP := $(BUILD)/src/app/zenitrax
PROGRAMS := zenitrax zenitrax-cli
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Where "make install" puts the programs; DESTDIR, when set, is put in front.
PREFIX ?= /usr/local
# ccache, when the machine has it, shares compiled objects between build folders.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CONFIGURE := cmake -S . -G Ninja -DZENITRAX_WERROR=$(WERROR) $(LAUNCHER)
# A release build folder made by "make run" holds the programs only; "make test"
# and "make bench" add the tests and the benchmarks to it. Made by either of
# those, it keeps what it has.
FRESH = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DZENITRAX_TESTS=OFF -DZENITRAX_BENCH=OFF)

.PHONY: all deps deps-test deps-bench programs build build-asan build-fuzz build-tsan run test tidy fuzz bench \
  install package clean

all: build

# Installs only what is missing, so it is cheap to run every time.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  $$sudo apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES))

deps-bench:
	$(call install_missing,$(RUN_PACKAGES) $(BENCH_PACKAGES))

# The two programs and nothing else.
programs: deps
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(FRESH)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# The release build with its tests.
build: deps-test
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(FRESH) -DZENITRAX_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps-test
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENITRAX_SANITIZE=ON -DZENITRAX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps-test
	$(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DZENITRAX_FUZZ=ON -DZENITRAX_FUZZ_TEST_SECONDS=$(FUZZ_TEST_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Only the parts that start threads, and the tests of those parts.
build-tsan: deps-test
	$(CONFIGURE) -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENITRAX_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)

# The demo: a simulated day of a four-system dual-band receiver at a site with
# trees, replayed, summarised and saved in out/.
run: programs
	mkdir -p out
	$(CLI) simulate --hours 24 --seed 1 --site garden --receiver dual --output out/simulated-day.nmea
	$(CLI) replay --summary --save-resume out/survey.skl --log out/nmealog.txt \
	  --coverage out/coverage.bmp --skyline out/skyline.bmp \
	  --interpolated out/interpolate.bmp --projection out/projection.bmp --palette \
	  out/simulated-day.nmea
	$(CLI) replay --stats --horizon out/horizon.csv out/simulated-day.nmea
	$(CLI) horizon --load-resume out/survey.skl --out out/landscape/
	$(CLI) report --out out/site-report.html out/simulated-day.nmea
	@echo "written to out/: simulated-day.nmea nmealog.txt survey.skl coverage.bmp skyline.bmp interpolate.bmp projection.bmp horizon.csv landscape/ site-report.html"
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "starting the window on a simulated receiver (close it to end)"; \
	  $(APP) --demo --survey-dir out; \
	else \
	  echo "no display: surveying the simulated receiver in the window offscreen for 40 s"; \
	  $(APP) -platform offscreen --demo --survey-dir out --quit-after 40 --no-autosave --interpolate --screenshot out/window.png && \
	  echo "written to out/: window.png"; \
	fi

CTEST := ctest --output-on-failure -j $(JOBS)
test: build build-asan build-fuzz build-tsan
	cd $(BUILD) && $(CTEST)
	cd $(ASAN_BUILD) && $(CTEST)
	cd $(FUZZ_BUILD) && $(CTEST)
	cd $(TSAN_BUILD) && $(CTEST)

# clang-tidy alone (make test runs it as the release build's test tidy_check).
tidy: build
	cd $(BUILD) && ctest --output-on-failure -R '^tidy_check$$'

# Each target for FUZZ_SECONDS, growing its corpus in the build folder; a
# crash is saved there as crash-*, to become a file in fuzz/regressions/.
fuzz: build-fuzz
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/artifacts/$$t && \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s" && \
	  $(FUZZ_BUILD)/fuzz/zenitrax_fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t $$(ls -d fuzz/regressions/$$t 2>/dev/null) || exit 1; \
	done

# The programs, menu entry, icon, manual pages and completion under PREFIX.
install: programs
	cmake --build $(BUILD) -j $(JOBS) --target manpages
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same files under /usr, in $(BUILD)/.
package: programs
	$(call install_missing,$(PACKAGE_PACKAGES))
	cmake --build $(BUILD) -j $(JOBS) --target manpages
	cd $(BUILD) && cpack -G DEB

bench: deps-bench
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(FRESH) -DZENITRAX_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) zenitrax_bench zenitrax_surveyfile_bench \
	  zenitrax_command_bench zenitrax_plain_replay zenitrax_window_bench zenitrax_quality_bench
	$(BUILD)/bench/zenitrax_bench
	$(BUILD)/bench/zenitrax_surveyfile_bench
	$(BUILD)/bench/zenitrax_quality_bench
	$(BUILD)/bench/zenitrax_command_bench $(CLI) $(BUILD)/bench/zenitrax_plain_replay
	$(BUILD)/bench/zenitrax_window_bench
	bench/window_process.sh $(APP) $(CLI) 60
	bench/station_process.sh $(CLI) ../shared/rinex-samples

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD) out
