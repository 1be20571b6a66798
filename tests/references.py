"""A run's picture against its reference: with NEXASIM_UPDATE_REFERENCE=1
the run writes what it made in place of the reference instead of comparing.
"""
import os
import shutil


def written_as_reference(out, reference):
    """True when the update was asked for and OUT is now REFERENCE (its folder made when missing)."""
    if os.environ.get("NEXASIM_UPDATE_REFERENCE") != "1":
        return False
    os.makedirs(os.path.dirname(reference), exist_ok=True)
    shutil.copyfile(out, reference)
    print("reference written: " + reference)
    return True


def differs_from_reference(out, reference):
    """Whether the picture OUT is not REFERENCE, colour by colour in every pixel."""
    from PIL import Image, ImageChops

    picture = Image.open(out).convert("RGB")
    return ImageChops.difference(picture, Image.open(reference).convert("RGB")).getbbox() is not None
