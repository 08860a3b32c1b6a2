"""The wheel holds a compiled extension: tagged for this interpreter and platform, not as pure
Python. The packer's scratch goes to .wheel-build, a folder no import can take for a package
(a plain build/ beside drawingm/ would hide the build module on the same path)."""

import os

from setuptools import setup
from setuptools.dist import Distribution

SCRATCH = ".wheel-build"


class BinaryDistribution(Distribution):
    def has_ext_modules(self):
        return True


os.makedirs(SCRATCH, exist_ok=True)
setup(distclass=BinaryDistribution,
      options={"build": {"build_base": SCRATCH}, "egg_info": {"egg_base": SCRATCH}})
