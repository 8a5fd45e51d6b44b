"""Discovery functions: read_interface_info, default_plugin_search_paths, find_plugins."""
import os
import pathlib
import shutil

import _korvanel_ext as k


def test_find_plugins_yields_every_library(good, broken, tmp_path):
    tree = tmp_path / "tree"
    (tree / "nested" / "deeper").mkdir(parents=True)
    shutil.copy(good / "fixture_minimal_Propagator.so", tree / "nested" / "propagator.so")
    shutil.copy(good / "fixture_cadical.so", tree / "nested" / "deeper" / "solver.library")
    shutil.copy(broken / "fixture_text.so", tree / "text.so")
    shutil.copy(broken / "fixture_broken_no_info.so", tree / "no_info.so")
    (tree / "notes.txt").write_text("not a plug-in\n")

    found = list(k.find_plugins(tree))
    assert all(isinstance(path, pathlib.Path) for path in found)
    assert sorted(found) == [tree / "nested" / "deeper" / "solver.library", tree / "nested" / "propagator.so"]
    assert sorted(k.find_plugins(str(good))) == sorted(good.glob("*.so"))


def test_find_plugins_on_missing_or_empty_folders(tmp_path):
    assert list(k.find_plugins(tmp_path / "missing")) == []
    assert list(k.find_plugins(tmp_path)) == []


def test_iteration_protocol(good, tmp_path):
    shutil.copy(good / "fixture_minimal_Learner.so", tmp_path / "learner.so")
    plugins = k.find_plugins(tmp_path)
    iterator = iter(plugins)
    assert iter(iterator) is iterator
    assert next(iterator) == tmp_path / "learner.so"
    for _ in range(2):
        try:
            next(iterator)
            raise AssertionError("the walk did not end")
        except StopIteration:
            pass
    assert list(plugins) == list(plugins) == [tmp_path / "learner.so"]


def test_iterator_class_appears_at_first_iteration(run_python, tmp_path):
    result = run_python(
        """
plugins = k.find_plugins(V["folder"])
before = hasattr(k._PluginsPathIterator, "plugins_iterator")
iterator = iter(plugins)
out(before=before, after=type(iterator) is k._PluginsPathIterator.plugins_iterator,
    constructible=outcome(lambda: k._PluginsPathIterator()))
""",
        folder=str(tmp_path),
    )
    assert result["before"] is False and result["after"] is True
    assert result["constructible"][0] == "TypeError"


def test_default_search_paths_follow_the_environment(run_python, plugin_env, tmp_path):
    plugin_env["KORVANEL_PLUGINS_PATH"] = ":/opt/a::relative/b"
    result = run_python(
        """
import os
first = [str(p) for p in k.default_plugin_search_paths()]
os.environ["KORVANEL_PLUGINS_PATH"] = "/opt/c"
second = [str(p) for p in k.default_plugin_search_paths()]
out(first=first, second=second, types=sorted({type(p).__name__ for p in k.default_plugin_search_paths()}))
""",
        env=plugin_env,
    )
    home = tmp_path / "home"
    tail = [f"{tmp_path}/data/korvanel/plugins", f"{tmp_path}/dirs/korvanel/plugins", f"{home}/.korvanel/plugins"]
    assert result["first"] == ["/opt/a", "relative/b"] + tail
    assert result["second"] == ["/opt/c"] + tail
    assert result["types"] == ["PosixPath"]


def test_undecodable_file_names_round_trip(good, tmp_path):
    library = pathlib.Path(os.fsdecode(bytes(tmp_path) + b"/\xff.so"))
    shutil.copy(good / "fixture_minimal_Learner.so", library)
    found = list(k.find_plugins(os.fsencode(tmp_path)))
    assert found == [library] and os.fsencode(found[0]).endswith(b"/\xff.so")
    assert k.read_interface_info(found[0]).implementation_name == "minimal_Learner"


def test_walk_starts_at_iter(good, tmp_path):
    library = tmp_path / "walked.so"
    shutil.copy(good / "fixture_minimal_Learner.so", library)

    def loaded():
        return os.fsencode(library) in pathlib.Path("/proc/self/maps").read_bytes()

    plugins = k.find_plugins(tmp_path)
    assert not loaded()
    iterator = iter(plugins)
    assert loaded()
    assert list(iterator) == [library]
