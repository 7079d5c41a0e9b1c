# Runs of the `cafe` command that check an exit code and a message: scenarios that must
# fail, and the other commands' answers. Each test runs this same file in script mode
# (cmake -P), which runs the command and compares.
if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" before "${BEFORE}")
  string(REPLACE "|" ";" args "${ARGS}")
  if(before)
    execute_process(COMMAND ${CAFE} ${before} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the set-up run `cafe ${before}` exited with ${rc}:\n${out}${err}")
    endif()
  endif()
  execute_process(COMMAND ${CAFE} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL EXPECT_RC)
    message(FATAL_ERROR "`cafe ${args}` exited with ${rc}, expected ${EXPECT_RC}")
  endif()
  if(NOT "${out}${err}" MATCHES "${EXPECT_OUTPUT}")
    message(FATAL_ERROR "`cafe ${args}` did not print anything matching: ${EXPECT_OUTPUT}")
  endif()
  return()
endif()

set(CAFE_COMMAND_CHECK ${CMAKE_CURRENT_LIST_FILE})
set(CAFE_FAILS ${CMAKE_SOURCE_DIR}/tests/scenarios/fails)
set(CAFE_SCRATCH ${CMAKE_CURRENT_BINARY_DIR}/scratch)
file(MAKE_DIRECTORY ${CAFE_SCRATCH})

# cafe_command_test(NAME name RC code OUTPUT regex ARGS a|b|c [BEFORE a|b|c] [CONTENT dir])
function(cafe_command_test)
  cmake_parse_arguments(T "" "NAME;RC;OUTPUT;ARGS;BEFORE;CONTENT" "" ${ARGN})
  add_test(NAME command.${T_NAME}
           COMMAND ${CMAKE_COMMAND} -DCAFE=$<TARGET_FILE:cafe> "-DARGS=${T_ARGS}" "-DBEFORE=${T_BEFORE}"
                   -DEXPECT_RC=${T_RC} "-DEXPECT_OUTPUT=${T_OUTPUT}" -P ${CAFE_COMMAND_CHECK}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  if(T_CONTENT)
    set_tests_properties(command.${T_NAME} PROPERTIES ENVIRONMENT "CAFE_CONTENT=${T_CONTENT}")
  endif()
endfunction()

# Scenarios that fail: exit 1, the file and line, and what was wrong.
cafe_command_test(NAME failed_expectation RC 1
  ARGS "script|${CAFE_FAILS}/expectation.cafe|--memory"
  OUTPUT "expectation.cafe:5: expected #boxA Transform.position.x == 3, got -2")
cafe_command_test(NAME unknown_target RC 1
  ARGS "script|${CAFE_FAILS}/unknown_target.cafe|--memory"
  OUTPUT "unknown_target.cafe:3: no object with the id 'nobody' in the scene")
cafe_command_test(NAME unknown_command RC 1
  ARGS "script|${CAFE_FAILS}/unknown_command.cafe|--memory"
  OUTPUT "unknown_command.cafe:2: unknown command 'jump'")
cafe_command_test(NAME unknown_field RC 1
  ARGS "script|${CAFE_FAILS}/unknown_field.cafe|--memory"
  OUTPUT "unknown_field.cafe:2: Transform \\(a Transform\\) has no part 'positon'")
cafe_command_test(NAME ordering_of_texts RC 1
  ARGS "script|${CAFE_FAILS}/text_order.cafe|--memory"
  OUTPUT "text_order.cafe:3: .*'<' compares numbers")
cafe_command_test(NAME finish_without_video RC 1
  ARGS "script|${CAFE_FAILS}/no_video.cafe|--memory"
  OUTPUT "no_video.cafe:2: ads finish: no video is playing")
cafe_command_test(NAME analytics_event_missing RC 1
  ARGS "script|${CAFE_FAILS}/no_event.cafe|--memory"
  OUTPUT "no_event.cafe:3: expected an analytics event 'level_start' since the start, got none")
cafe_command_test(NAME broken_scene_file RC 1
  ARGS "script|${CAFE_FAILS}/broken_scene.cafe|--memory" CONTENT ${CAFE_FAILS}/content
  OUTPUT "broken_scene.cafe:4: content error: scenes/broken.json: object 'box': field 'position': ")
cafe_command_test(NAME missing_script RC 1
  ARGS "script|${CAFE_FAILS}/no_such_file.cafe|--memory"
  OUTPUT "cannot read .*no_such_file.cafe")

# A save written by one script is read by the next, and listed by `cafe keys` with owners.
file(WRITE ${CAFE_SCRATCH}/write.cafe
  "store set Coins int 120\nstore set Greeting string hello there\nstore set Speed float 0.25\n")
file(WRITE ${CAFE_SCRATCH}/read.cafe
  "store expect Coins == 120\nstore expect Greeting == hello there\nstore expect Speed == 0.25\n")
cafe_command_test(NAME save_kept_between_runs RC 0
  BEFORE "script|${CAFE_SCRATCH}/write.cafe|--save|${CAFE_SCRATCH}/kept.db"
  ARGS "script|${CAFE_SCRATCH}/read.cafe|--save|${CAFE_SCRATCH}/kept.db"
  OUTPUT "script ok: 3 expectations")
cafe_command_test(NAME keys_lists_types_values_owners RC 0
  BEFORE "script|${CAFE_SCRATCH}/write.cafe|--save|${CAFE_SCRATCH}/listed.db"
  ARGS "keys|--save|${CAFE_SCRATCH}/listed.db"
  OUTPUT "Coins +int +120 +\\(Wallet\\)\nGreeting +string +\"hello there\"\nSpeed +float +0.25\n")
cafe_command_test(NAME save_in_a_missing_folder RC 2
  ARGS "sim|--save|${CAFE_SCRATCH}/no_such_folder/save.db|--minutes|0"
  OUTPUT "there is no folder .*no_such_folder for the save")
cafe_command_test(NAME keys_of_memory RC 0 ARGS "keys|--memory"
  OUTPUT "--memory starts an empty store; it holds no keys")
cafe_command_test(NAME keys_of_missing_save RC 0
  ARGS "keys|--save|${CAFE_SCRATCH}/never_written.db"
  OUTPUT "no save at .*never_written.db")

# The other commands.
cafe_command_test(NAME help_lists_commands RC 0 ARGS "--help"
  OUTPUT "play.*sim.*script.*keys")
cafe_command_test(NAME bad_option RC 2 ARGS "sim|--minutes|many"
  OUTPUT "--minutes")
cafe_command_test(NAME save_or_memory RC 2 ARGS "keys|--memory|--save|x.db"
  OUTPUT "excludes")
cafe_command_test(NAME play_without_window RC 2 ARGS "play|--memory"
  OUTPUT "cafe play: .*cafe sim --bot")
# The built-in bot plays the cafe from a fresh store: customers pay and the money is banked.
# Its own figures are numbers in the JSON (the time per job an object of them).
cafe_command_test(NAME sim_bot_serves_customers RC 0
  ARGS "sim|--memory|--seed|1|--bot|--minutes|15|--json"
  OUTPUT "^\\{\"ads_rewarded\":[0-9]+,\"ads_shown\":[0-9]+,(\"all_bought_at\":[0-9.a-z]+,)?\"analytics\":\\{[^}]*\\},\"bonuses_taken\":[0-9]+,\"boosters_taken\":[0-9]+,\"bot\":\\{\"bought\":[0-9]+,\"cut_games\":[1-9][0-9]*,\"job\":\"[a-z_]+\",(\"[a-z_]+\":[0-9]+,)*\"seconds\":\\{(\"[a-z_]+\":[0-9]+,)*\"cut\":[1-9][0-9]*[,}].*\"sweeps\":[0-9]+,\"taps\":[0-9]+\\},.*\"coins_earned\":[1-9][0-9]*,\"customers_paid\":([3-9]|[1-9][0-9]+),")
cafe_command_test(NAME sim_summary_json RC 0 ARGS "sim|--memory|--minutes|0.05|--json"
  OUTPUT "^\\{.*\"frames\":180,.*\"game_seconds\":3\\.0.*\\}\n")
# The tutorial's figures: null where the scene has no tutorial, numbers where the bot takes one
# to its end (stage 7, the game second it was entered) and claims quests on the way.
cafe_command_test(NAME sim_no_tutorial_json RC 0 ARGS "sim|--memory|--minutes|0.05|--json|--scene|0"
  OUTPUT "\"quests_claimed\":0,.*\"tutorial_done_at\":null,\"tutorial_stage\":null,")
cafe_command_test(NAME sim_bot_finishes_the_cafes_tutorial RC 0
  ARGS "sim|--memory|--bot|--minutes|5|--json"
  OUTPUT "\"tutorial_done_at\":[1-9][0-9]*(\\.[0-9]+)?,\"tutorial_stage\":7,")
cafe_command_test(NAME sim_bot_follows_tutorial_json RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--json|--scene|${CMAKE_SOURCE_DIR}/tests/e2e/content/tutorial_cafe.json"
  OUTPUT "\"quests_claimed\":[1-9][0-9]*,.*\"tutorial_done_at\":[1-9][0-9]*(\\.[0-9]+)?,\"tutorial_stage\":7,")
cafe_command_test(NAME sim_bot_follows_tutorial_text RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--scene|${CMAKE_SOURCE_DIR}/tests/e2e/content/tutorial_cafe.json"
  OUTPUT "tutorial stage    7\ntutorial done at  [1-9][0-9]*\\.[0-9] s\nquests claimed    [1-9]")
# How the local mediation answers the videos the bot asks for at the boosters of a small cafe:
# watched to the reward (each paying a booster), closed early or failing (none paid), or none
# loaded (no booster is ever offered). The analytics count the events by name.
set(ads_cafe ${CMAKE_SOURCE_DIR}/tests/e2e/content/ads_cafe.json)
cafe_command_test(NAME sim_ads_watch RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--json|--scene|${ads_cafe}"
  OUTPUT "\"ads_rewarded\":[1-9][0-9]*,\"ads_shown\":[1-9][0-9]*,.*\"analytics\":\\{[^}]*\"ad_rewarded_complete\":[1-9][0-9]*,[^}]*\"ad_rewarded_start\":[1-9][0-9]*,.*\"boosters_taken\":[1-9][0-9]*,")
cafe_command_test(NAME sim_ads_close RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--json|--ads|close|--scene|${ads_cafe}"
  OUTPUT "\"ads_rewarded\":0,\"ads_shown\":[1-9][0-9]*,.*\"analytics\":\\{\"ad_banner_show\":[0-9]+,\"ad_rewarded_start\":[1-9][0-9]*,.*\"boosters_taken\":0,")
cafe_command_test(NAME sim_ads_fail RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--json|--ads|fail|--scene|${ads_cafe}"
  OUTPUT "\"ads_rewarded\":0,\"ads_shown\":[1-9][0-9]*,.*\"analytics\":\\{\"ad_banner_show\":[0-9]+,\"ad_rewarded_fail\":[1-9][0-9]*,\"player_params\".*\"boosters_taken\":0,")
cafe_command_test(NAME sim_ads_none RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--json|--ads|none|--scene|${ads_cafe}"
  OUTPUT "\"ads_rewarded\":0,\"ads_shown\":0,.*\"analytics\":\\{\"ad_banner_show\":[0-9]+,\"player_params\":1\\},.*\"boosters_taken\":0,")
cafe_command_test(NAME sim_ads_text RC 0
  ARGS "sim|--memory|--bot|--minutes|2|--scene|${ads_cafe}"
  OUTPUT "ads shown         [1-9][0-9]*\nads rewarded      [1-9][0-9]*\nboosters taken    [1-9][0-9]*\nbonuses taken     0\n")
cafe_command_test(NAME sim_ads_bad_value RC 2 ARGS "sim|--memory|--minutes|0|--ads|maybe"
  OUTPUT "cafe sim: --ads is watch, close, fail or none, not 'maybe'")
cafe_command_test(NAME sim_unknown_scene RC 2 ARGS "sim|--memory|--scene|7"
  OUTPUT "cafe sim: no scene with build index 7")
cafe_command_test(NAME sim_index_beyond_any RC 2 ARGS "sim|--memory|--scene|99999999999"
  OUTPUT "cafe sim: no scene with build index 99999999999")
# --scene also takes a scene file, as play's does: a fixture runs headless.
cafe_command_test(NAME sim_scene_file RC 0
  ARGS "sim|--memory|--minutes|0.05|--json|--scene|${CMAKE_SOURCE_DIR}/tests/scenarios/fixtures/oven.json"
  OUTPUT "\"frames\":180,")
cafe_command_test(NAME sim_missing_scene_file RC 2
  ARGS "sim|--memory|--scene|${CAFE_SCRATCH}/no_such_scene.json"
  OUTPUT "cafe sim: no scene file .*no_such_scene.json")
cafe_command_test(NAME sim_broken_scene_file RC 1 CONTENT ${CAFE_FAILS}/content
  ARGS "sim|--memory|--minutes|0.01|--scene|${CAFE_FAILS}/content/scenes/broken.json"
  OUTPUT "cafe sim: content error: .*broken.json: object 'box': field 'position': ")
# The balance report: the seeds one after another with --jobs 1, a seed's failure named with
# its seed, and the options it refuses.
cafe_command_test(NAME sim_report_one_job_at_a_time RC 0
  ARGS "sim|--minutes|0.2|--seeds|3|--seed|5|--jobs|1|--report|${CAFE_SCRATCH}/jobs.html"
  OUTPUT "report .*jobs.html \\(3 seeds, 1 at once.*seed 5 .*seed 6 .*seed 7 ")
cafe_command_test(NAME sim_report_seed_failure RC 1 CONTENT ${CAFE_FAILS}/content
  ARGS "sim|--minutes|0.01|--report|${CAFE_SCRATCH}/broken.html|--scene|${CAFE_FAILS}/content/scenes/broken.json"
  OUTPUT "cafe sim: seed 1 failed \\(exit 1\\): cafe sim: content error: .*broken.json: object 'box'")
cafe_command_test(NAME sim_report_without_save RC 2
  ARGS "sim|--save|${CAFE_SCRATCH}/report.db|--report|${CAFE_SCRATCH}/saved.html"
  OUTPUT "a report plays every seed from a fresh store in memory; leave out --save")
cafe_command_test(NAME sim_seeds_need_a_report RC 2 ARGS "sim|--memory|--seeds|2"
  OUTPUT "--seeds is for --report")
cafe_command_test(NAME sim_report_in_a_missing_folder RC 2
  ARGS "sim|--report|${CAFE_SCRATCH}/no_such_folder/r.html"
  OUTPUT "cannot write the report .*r.html: its folder .*no_such_folder does not exist")
cafe_command_test(NAME unknown_command_named RC 2 ARGS "bogus|--memory"
  OUTPUT "cafe: unknown command 'bogus' \\(the commands are play, sim, script, keys")

# A scenario finds the scene files it names from where the script is, whatever the working
# folder: written from the project's root, or beside the script.
file(MAKE_DIRECTORY ${CAFE_SCRATCH}/beside/fixtures)
file(COPY ${CMAKE_SOURCE_DIR}/tests/scenarios/fixtures/oven.json DESTINATION ${CAFE_SCRATCH}/beside/fixtures)
file(WRITE ${CAFE_SCRATCH}/beside/beside.cafe
  "scene fixtures/oven.json\nexpect @Furnace GameObject.active == true\n")
cafe_command_test(NAME scene_file_beside_the_script RC 0
  ARGS "script|${CAFE_SCRATCH}/beside/beside.cafe|--memory" OUTPUT "script ok: 1 expectation")
file(WRITE ${CAFE_SCRATCH}/missing_fixture.cafe "scene fixtures/nowhere.json\n")
cafe_command_test(NAME scene_file_missing RC 1
  ARGS "script|${CAFE_SCRATCH}/missing_fixture.cafe|--memory"
  OUTPUT "missing_fixture.cafe:1: no scene file 'fixtures/nowhere.json' beside the script")

# The registry walked on a scene of engine and game components, and its failures.
set(CAFE_REGISTRY ${CMAKE_SOURCE_DIR}/tests/scenarios/registry)
cafe_command_test(NAME registry_parts RC 0 CONTENT ${CAFE_REGISTRY}/content
  ARGS "script|${CAFE_REGISTRY}/parts.cafe|--memory|--seed|1"
  OUTPUT "#holder PickUpObjects.inventory = \\[\"#pizza\", \"#pasta\"\\].*script ok: 25 expectations")
function(cafe_registry_failure name regex)
  cafe_command_test(NAME registry_${name} RC 1 CONTENT ${CAFE_REGISTRY}/content
    ARGS "script|${CAFE_REGISTRY}/fails/${name}.cafe|--memory" OUTPUT "${name}.cafe:${regex}")
endfunction()
cafe_registry_failure(wrong_type "2: cannot set #pizza FoodManager.cost to many: expected a whole number")
cafe_registry_failure(out_of_range "2: cannot set #pizza FoodManager.cost to 4294967297: expected a whole number from -2147483648 to 2147483647")
cafe_registry_failure(bad_enum "2: cannot set #pizza FoodManager.type to Soup: 'Soup' is not a .*Ingredient, Blank, Meal")
cafe_registry_failure(empty_reference "3: Toggle.graphic is an empty reference, with no part 'color'")
cafe_registry_failure(past_the_end "3: PickUpObjects.inventory \\(a list of .*\\) has no part '1'")
cafe_registry_failure(unknown_method "2: @Toggle has no method 'Explode'")
cafe_registry_failure(disabled_instance "3: no active Text in the scene")
cafe_registry_failure(count_is_read_only "2: cannot set .*count cannot be set")
cafe_registry_failure(dangling_reference "2: cannot set #toggle Toggle.graphic to #nobody: no object with the id 'nobody'")

# cafe fmt: --check lists the files not laid out and exits 1; laying out makes the check pass;
# a file with a key twice is named and left alone.
file(COPY ${CMAKE_SOURCE_DIR}/tests/app/fmt/unlaid.json DESTINATION ${CAFE_SCRATCH}/fmt)
cafe_command_test(NAME fmt_check_lists RC 1
  ARGS "fmt|--check|tests/app/fmt/laid.json|tests/app/fmt/unlaid.json"
  OUTPUT "^tests/app/fmt/unlaid.json\n$")
cafe_command_test(NAME fmt_lays_out RC 0
  BEFORE "fmt|${CAFE_SCRATCH}/fmt/unlaid.json" ARGS "fmt|--check|${CAFE_SCRATCH}/fmt"
  OUTPUT "^$")
cafe_command_test(NAME fmt_key_twice RC 1
  ARGS "fmt|--check|tests/app/fmt/twice.json"
  OUTPUT "tests/app/fmt/twice.json: the key 'name' appears twice")
cafe_command_test(NAME fmt_no_such_file RC 1
  ARGS "fmt|--check|tests/app/fmt/none.json" OUTPUT "none.json: no such file or folder")
# The mini-games in a bot's run: the oven's slicing game is won (pizzas_sliced) and the fridge
# is stocked, its bottles counted as customers take them (bottles_sold).
cafe_command_test(NAME sim_bot_slices_pizzas_and_stocks_the_fridge RC 0
  ARGS "sim|--memory|--seed|1|--bot|--minutes|30|--json"
  OUTPUT "\"stocking_swipes\":[1-9][0-9]*,.*\"bottles_sold\":[0-9]+,.*\"pizzas_sliced\":[1-9][0-9]*,")

# cafe tune refuses a field GameConfig does not have, by name, and writes nothing.
cafe_command_test(NAME tune_unknown_field RC 1
  ARGS "tune|tests/app/tune/unknown_field.json|tests/e2e/content/tune_scene.json|--out|${CAFE_SCRATCH}/tuned.json"
  OUTPUT "cafe tune: tests/app/tune/unknown_field.json: values: field 'furnaceCosts': no such field on GameConfig")
