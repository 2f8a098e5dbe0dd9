# Set-up, build, run and test. Every dependency comes from Debian's packages.

# One line per need, so that each feature names what it brings in.
APT_PACKAGES := cmake ninja-build g++ make libgtest-dev libbenchmark-dev imagemagick clang-format
# The desktop window and its tests under a real X server.
APT_PACKAGES += qt6-base-dev qt6-qpa-plugins libqt6test6 libgl-dev fonts-liberation2 xvfb xauth xdotool x11-utils
# Coverage-guided fuzzing of the core: clang and its libFuzzer runtime.
APT_PACKAGES += clang libclang-rt-14-dev
# Site products: PNG pictures, the report's HTML check, and a real browser to render it.
APT_PACKAGES += libpng-dev libxml2-dev chromium
# The survey file: SQLite to build with, and its shell for the tests and for people who query the file.
APT_PACKAGES += libsqlite3-dev sqlite3
# Network sources: the real gpsd and its capture client for the tests.
APT_PACKAGES += gpsd gpsd-clients
# Installing and packaging: the checks of the menu entry, manual pages, completion and icon, and the package build.
APT_PACKAGES += desktop-file-utils groff man-db bash-completion libxml2-utils dpkg-dev file
# The package installed into a fresh minimal Debian root for its test.
APT_PACKAGES += debootstrap
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
# Warnings fail the build, here and in CI; WERROR=OFF for a newer compiler's new warnings.
WERROR ?= ON
# Seconds per target: FUZZ_SECONDS for "make fuzz", FUZZ_TEST_SECONDS for the brief runs of "make test".
FUZZ_SECONDS ?= 600
FUZZ_TEST_SECONDS ?= 10
FUZZ_TARGETS := nmea_stream signal_stream resume_file bmp_reader site_products
CLI := $(BUILD)/src/cli/zenitrax-cli
APP := $(BUILD)/src/app/zenitrax
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Where "make install" puts the programs; DESTDIR, when set, is put in front.
PREFIX ?= /usr/local

.PHONY: all deps build build-asan build-fuzz run test fuzz bench install package clean

all: build

# Installs only what is missing, so it is cheap to run every time.
deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  $$sudo apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENITRAX_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENITRAX_SANITIZE=ON -DZENITRAX_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DZENITRAX_FUZZ=ON -DZENITRAX_WERROR=$(WERROR) -DZENITRAX_FUZZ_TEST_SECONDS=$(FUZZ_TEST_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The demo: a simulated day-long survey, replayed, summarised and saved in out/.
run: build
	mkdir -p out
	$(CLI) simulate --hours 24 --seed 1 --output out/simulated-day.nmea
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

test: build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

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
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same files under /usr, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	$(BUILD)/bench/zenitrax_bench
	$(BUILD)/bench/zenitrax_surveyfile_bench
	$(BUILD)/bench/zenitrax_command_bench $(CLI) $(BUILD)/bench/zenitrax_plain_replay
	$(BUILD)/bench/zenitrax_window_bench
	bench/window_process.sh $(APP) $(CLI) 60

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) out
